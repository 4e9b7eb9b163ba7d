#pragma once
// Manual-reset event: stays signalled until Reset(); every waiter wakes while it is set.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/WakeCount.h"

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
    // Every return from the underlying wait is counted (see WakeCount.h).
    void Wait() {
        std::unique_lock<std::mutex> g(m_);
        while (!set_) {
            cv_.wait(g);
            CountThreadWake();
        }
    }
    // True when signalled within the time.
    bool WaitFor(std::chrono::milliseconds ms) {
        const auto until = std::chrono::steady_clock::now() + ms;
        std::unique_lock<std::mutex> g(m_);
        while (!set_) {
            const bool timedOut = cv_.wait_until(g, until) == std::cv_status::timeout;
            CountThreadWake();
            if (timedOut) return set_;
        }
        return true;
    }

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool set_;
};

}  // namespace tl
