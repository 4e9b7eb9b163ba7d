#pragma once
// Recursive lock paired with a hold counter. A guard enters and counts; it leaves only while the
// counter shows that the lock is held, so an early Leave() followed by the guard's end is safe.
#include <atomic>
#include <mutex>

namespace tl {

class CountedLock {
public:
    void Enter() { m_.lock(); ++holds_; }
    void Leave() {
        if (holds_ > 0) { --holds_; m_.unlock(); }
    }
    bool TryEnter() {
        if (!m_.try_lock()) return false;
        ++holds_;
        return true;
    }
    // Only meaningful on the thread that holds the lock (it is how a guard decides to leave).
    int Holds() const { return holds_; }

private:
    std::recursive_mutex m_;
    int holds_ = 0;  // changed only by the holder
};

class LockGuard {
public:
    explicit LockGuard(CountedLock& l) : l_(l) { l_.Enter(); held_ = true; }
    ~LockGuard() { Release(); }
    void Release() { if (held_) { held_ = false; l_.Leave(); } }
    void Reacquire() { if (!held_) { l_.Enter(); held_ = true; } }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    CountedLock& l_;
    bool held_ = false;
};

}  // namespace tl
