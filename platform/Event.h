#pragma once
// Manual-reset event: stays signalled until Reset(); every waiter wakes while it is set.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tl {

class ManualResetEvent {
public:
    explicit ManualResetEvent(bool signalled = false) : set_(signalled) {}
    void Set() {
        { std::lock_guard<std::mutex> g(m_); set_ = true; }
        cv_.notify_all();
    }
    void Reset() { std::lock_guard<std::mutex> g(m_); set_ = false; }
    bool IsSet() const { std::lock_guard<std::mutex> g(m_); return set_; }
    void Wait() {
        std::unique_lock<std::mutex> g(m_);
        cv_.wait(g, [this] { return set_; });
    }
    // True when signalled within the time.
    bool WaitFor(std::chrono::milliseconds ms) {
        std::unique_lock<std::mutex> g(m_);
        return cv_.wait_for(g, ms, [this] { return set_; });
    }

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool set_;
};

}  // namespace tl
