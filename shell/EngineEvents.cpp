/*
 * Turns the engine's raw messages into typed events and queues them between the posting thread and
 * the user-interface thread. One mutex guards the deque; posting decodes before taking it and
 * notifies after releasing it. Events leave in the order they were posted, unless a whole kind is
 * erased first.
 */
#include "shell/EngineEvents.h"

#include <type_traits>

namespace tl {

namespace {

// The variant index each message id decodes to.
constexpr size_t kStateIndex = 0, kLevelsIndex = 1, kTitleIndex = 2;
// Removal compares a variant's index with these constants, so a reordered EngineEvent must fail to
// build rather than erase the wrong kind.
static_assert(std::is_same_v<std::variant_alternative_t<kStateIndex, EngineEvent>, StateChanged>);
static_assert(std::is_same_v<std::variant_alternative_t<kLevelsIndex, EngineEvent>, Levels>);
static_assert(std::is_same_v<std::variant_alternative_t<kTitleIndex, EngineEvent>, StreamTitle>);

std::optional<size_t> KindOf(uint32_t id) {
    switch (id) {
    case WM_PLAYER_STATE: return kStateIndex;
    case WM_PLAYER_LEVEL: return kLevelsIndex;
    case WM_STREAM_TITLE: return kTitleIndex;
    }
    return std::nullopt;
}

}  // namespace

std::optional<EngineEvent> DecodeEngineMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) {
    switch (id) {
    // Only an lParam of exactly 1 marks an error; other values give a plain state change.
    case WM_PLAYER_STATE: return StateChanged{static_cast<PlayState>(wParam), lParam == 1};
    case WM_PLAYER_LEVEL: return Levels{static_cast<int>(wParam), static_cast<int>(lParam)};
    case WM_STREAM_TITLE: {
        if (wParam == 0) return std::nullopt;
        // The engine's title buffer holds 260 characters with the terminator; never read past it.
        const auto* text = reinterpret_cast<const char16_t*>(wParam);
        // Stops at the first NUL or after 259 characters, so a buffer without a terminator is
        // still read within its bounds.
        size_t n = 0;
        while (n < kStreamTitleChars - 1 && text[n] != 0) ++n;
        return StreamTitle{std::u16string(text, n)};
    }
    }
    return std::nullopt;
}

void EngineEventQueue::Post(uint32_t id, uintptr_t wParam, intptr_t lParam) {
    std::optional<EngineEvent> e = DecodeEngineMessage(id, wParam, lParam);
    if (!e) return;
    {
        std::lock_guard<std::mutex> g(m_);
        q_.push_back(std::move(*e));
    }
    // The lock is released by now, so a woken reader need not wait for it and the wake-up callback
    // may itself use the queue without deadlocking.
    cv_.notify_all();
    if (wake_) wake_();
}

void EngineEventQueue::RemovePending(uint32_t id) {
    const std::optional<size_t> kind = KindOf(id);
    if (!kind) return;
    std::lock_guard<std::mutex> g(m_);
    // Erases matches anywhere in the queue and keeps the order of the others. An event posted
    // after the lock is released stays.
    std::erase_if(q_, [&](const EngineEvent& e) { return e.index() == *kind; });
}

std::optional<EngineEvent> EngineEventQueue::TryTake() {
    std::lock_guard<std::mutex> g(m_);
    if (q_.empty()) return std::nullopt;
    EngineEvent e = std::move(q_.front());
    q_.pop_front();
    return e;
}

std::optional<EngineEvent> EngineEventQueue::Take(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> g(m_);
    // The condition is tested before waiting and after each wake-up: a queued event returns at
    // once, and a spurious wake-up does not end the wait early.
    if (!cv_.wait_for(g, timeout, [this] { return !q_.empty(); })) return std::nullopt;
    EngineEvent e = std::move(q_.front());
    q_.pop_front();
    return e;
}

size_t EngineEventQueue::Size() const {
    std::lock_guard<std::mutex> g(m_);
    return q_.size();
}

}  // namespace tl
