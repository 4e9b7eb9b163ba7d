#pragma once
// Where the engine posts its notifications. Post never blocks on the receiver: the decode thread
// must not wait for a user-interface thread that may itself be blocked in Stop.
#include <cstdint>
#include <deque>
#include <mutex>
#include <condition_variable>
#include <chrono>
#include <optional>

namespace tl {

struct PostedMessage {
    uint32_t id;
    uintptr_t wParam;
    intptr_t lParam;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Post(uint32_t id, uintptr_t wParam, intptr_t lParam) = 0;
    // Drops every message with this id that is still waiting.
    virtual void RemovePending(uint32_t id) = 0;
};

// A plain thread-safe queue: the headless front end and the tests read messages from it.
class QueueMessageSink : public MessageSink {
public:
    void Post(uint32_t id, uintptr_t wParam, intptr_t lParam) override {
        { std::lock_guard<std::mutex> g(m_); q_.push_back({id, wParam, lParam}); }
        cv_.notify_all();
    }
    void RemovePending(uint32_t id) override {
        std::lock_guard<std::mutex> g(m_);
        std::erase_if(q_, [id](const PostedMessage& m) { return m.id == id; });
    }
    std::optional<PostedMessage> TryTake() {
        std::lock_guard<std::mutex> g(m_);
        if (q_.empty()) return std::nullopt;
        PostedMessage m = q_.front();
        q_.pop_front();
        return m;
    }
    // Waits up to the time for a message; nullopt on time-out.
    std::optional<PostedMessage> Take(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> g(m_);
        if (!cv_.wait_for(g, timeout, [this] { return !q_.empty(); })) return std::nullopt;
        PostedMessage m = q_.front();
        q_.pop_front();
        return m;
    }
    size_t Size() const { std::lock_guard<std::mutex> g(m_); return q_.size(); }

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<PostedMessage> q_;
};

}  // namespace tl
