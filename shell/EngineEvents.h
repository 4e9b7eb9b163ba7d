#pragma once
// The engine's three posted messages as typed events, decoded once, at the moment they are
// posted: the stream title is copied then, since the engine reuses its title buffer for the next
// one. PlayerCore owns the queue and gives it to the engine as its MessageSink; front ends take
// the events from PlayerCore, never from the engine.
//
// Threads: Post runs on whichever thread the engine posts from (mostly the decode thread) and
// never blocks on the reader; everything else on the user-interface thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "engine/Types.h"
#include "platform/MessageSink.h"

namespace tl {

struct StateChanged {
    PlayState state;
    bool error;   // playback ended because of an error (only with Stopped)
};
struct Levels {
    int left;     // 0..100
    int right;
};
struct StreamTitle {
    std::u16string title;
};
using EngineEvent = std::variant<StateChanged, Levels, StreamTitle>;

// Room of the engine's stream title buffer, terminator included.
constexpr size_t kStreamTitleChars = 260;

// nullopt for an id the engine does not post, or a title message without a title.
std::optional<EngineEvent> DecodeEngineMessage(uint32_t id, uintptr_t wParam, intptr_t lParam);

class EngineEventQueue final : public MessageSink {
public:
    void Post(uint32_t id, uintptr_t wParam, intptr_t lParam) override;
    // Drops the waiting events of the kind the message id names.
    void RemovePending(uint32_t id) override;

    std::optional<EngineEvent> TryTake();
    // Waits up to the time for an event; nullopt on time-out.
    std::optional<EngineEvent> Take(std::chrono::milliseconds timeout);
    size_t Size() const;

    // Called on the posting thread after each event is queued, so a window can post itself a
    // wake-up. Set before anything plays.
    void SetWakeup(std::function<void()> wake) { wake_ = std::move(wake); }

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<EngineEvent> q_;
    std::function<void()> wake_;
};

}  // namespace tl
