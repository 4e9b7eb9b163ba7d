// A paused player must cost nothing: in normal mode neither the decode thread nor the device's
// clock thread comes out of its wait until something happens. Counted, not timed: the playback
// threads count every return from their waits, and the count must not grow over a long pause.
// Always-open mode keeps feeding the device silence, so there the count has to grow (which also
// shows the counter is live). With metering off, playing posts no level messages either.
#include <gtest/gtest.h>

#include <thread>

#include "EngineTestSupport.h"
#include "platform/WakeCount.h"

namespace tl::test {
namespace {

using namespace std::chrono_literals;

uint64_t Wakes() { return ThreadWakes().load(); }

TEST(EnginePausedWakes, NoThreadWakesWhilePausedUnlessTheDeviceStaysOpen) {
    const std::string path = UniqueTempPath("paused-wakes.wav");
    WriteBytes(path, PcmWav(2, 22050, 16, Sine16(2, 22050, 22050 * 30, 440)));
    struct Case {
        bool alwaysOpen;
        bool expectWakes;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        Harness h(NullFactory());
        OutputOptions o = h.Options();
        o.alwaysOpenDevice = c.alwaysOpen ? 1 : 0;
        ASSERT_TRUE(h.engine().SetOutputOptions(o));
        ASSERT_TRUE(h.Open(path));
        ASSERT_TRUE(h.engine().Play());
        ASSERT_TRUE(h.WaitState(kPlaying));
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (h.engine().GetPosition() < 300) {
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << c.alwaysOpen;
            std::this_thread::sleep_for(5ms);
        }
        h.engine().Pause();
        ASSERT_EQ(h.engine().GetState(), kPaused);

        if (!c.expectWakes) {
            // The ring fills up and what was on its way finishes playing; then all should sleep.
            // A thread that wakes on a timer never lets the count settle and fails below.
            for (int i = 0; i < 10; ++i) {
                const uint64_t before = Wakes();
                std::this_thread::sleep_for(300ms);
                if (Wakes() == before) break;
            }
        }
        const uint64_t before = Wakes();
        std::this_thread::sleep_for(1500ms);
        const uint64_t after = Wakes();
        if (c.expectWakes)
            EXPECT_GT(after, before) << "always-open: silence should keep flowing";
        else
            EXPECT_EQ(after, before) << "normal mode: a paused engine thread woke up";

        // It still plays on and ends normally after the pause.
        h.engine().Pause();
        ASSERT_EQ(h.engine().GetState(), kPlaying);
        h.engine().Stop();
        EXPECT_EQ(h.engine().GetState(), kStopped);
        // Metering is off: nothing but the closing (0, 0) woke the front end for levels.
        ASSERT_TRUE(h.WaitState(kStopped));
        const auto levels = h.Messages(WM_PLAYER_LEVEL);
        ASSERT_EQ(levels.size(), 1u) << c.alwaysOpen;
        EXPECT_EQ(levels[0].wParam, 0u);
    }
}

}  // namespace
}  // namespace tl::test
