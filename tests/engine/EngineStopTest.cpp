// Stop while the decode thread is blocked, stale messages after Stop, and a stress run of the
// control surface against a running decode thread.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "EngineTestSupport.h"

namespace tl::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string LongTrack(const std::string& name, int seconds) {
    const std::string path = UniqueTempPath(name);
    WriteBytes(path, PcmWav(2, 8000, 16, Sine16(2, 8000, 8000 * seconds, 330)));
    return path;
}

// The ring is full when every buffer is queued: the decode thread then waits for a free one.
bool WaitRingFull(PlayerEngine& e) {
    const auto end = Clock::now() + 10s;
    while (Clock::now() < end) {
        uint32_t total = 0, used = 0, st = 0, su = 0;
        e.GetBufferInfo(total, used, st, su);
        if (total > 0 && used == total) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST(EngineStop, ReturnsAtOnceWhileTheDecodeThreadWaitsForABuffer) {
    const std::string path = LongTrack("block.wav", 60);
    for (const bool paused : {false, true}) {
        Harness h(NullFactory());
        ASSERT_TRUE(h.Open(path));
        ASSERT_TRUE(h.engine().Play());
        ASSERT_TRUE(h.WaitState(kPlaying));
        if (paused) h.engine().Pause();
        ASSERT_TRUE(WaitRingFull(h.engine()));
        const auto t0 = Clock::now();
        h.engine().Stop();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
        // The ring holds half a second; a Stop that waited for it to play out would take that.
        EXPECT_LT(took.count(), 400) << (paused ? "paused" : "playing");
        EXPECT_EQ(h.engine().GetState(), kStopped);
        EXPECT_EQ(h.engine().GetPosition(), 0);
    }
}

TEST(EngineStop, NoStaleStoppedMessageAfterStopAndRemovePending) {
    const std::string path = LongTrack("stale.wav", 30);
    Harness h(NullFactory());
    ASSERT_TRUE(h.Open(path));
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(h.engine().Play());
        ASSERT_TRUE(h.WaitState(kPlaying));
        h.engine().Stop();
        h.Sink().RemovePending(WM_PLAYER_STATE);
        std::this_thread::sleep_for(150ms);
        EXPECT_FALSE(h.WaitFor(
            [](const std::vector<PostedMessage>& log) {
                for (const auto& m : log)
                    if (m.id == WM_PLAYER_STATE && m.wParam == kStopped) return true;
                return false;
            },
            50ms));
        h.ClearLog();
    }
}

TEST(EngineStop, StopBeforeTheDeviceOpensIsNotAnError) {
    const std::string path = LongTrack("early.wav", 5);
    auto gate = std::make_shared<ManualResetEvent>(false);
    auto entered = std::make_shared<ManualResetEvent>(false);
    Harness h([gate, entered] { return std::make_unique<GatedDevice>(NullFactory()(), gate, entered); });
    ASSERT_TRUE(h.Open(path));
    ASSERT_TRUE(h.engine().Play());
    ASSERT_TRUE(entered->WaitFor(10s));
    std::thread opener([gate] {
        std::this_thread::sleep_for(50ms);
        gate->Set();
    });
    h.engine().Stop();
    opener.join();
    EXPECT_EQ(h.engine().GetState(), kStopped);
    h.Pump();
    const auto states = h.States();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().first, kStopped);
    EXPECT_EQ(states.back().second, 0);
}

// Every posted state differs from the one before and follows the table of transitions.
void ExpectLegalStateSequence(const std::vector<std::pair<int, intptr_t>>& states) {
    int prev = kStopped;
    for (size_t i = 0; i < states.size(); ++i) {
        const int s = states[i].first;
        ASSERT_NE(s, prev) << "unchanged state posted at " << i;
        const bool legal = (prev == kStopped && s == kPreparing) || (prev == kPreparing && s == kPlaying) ||
                           (prev == kPlaying && s == kPaused) || (prev == kPaused && s == kPlaying) ||
                           s == kStopped;
        ASSERT_TRUE(legal) << prev << " -> " << s << " at " << i;
        prev = s;
    }
}

void Hammer(Harness& h, const std::string& path, int ops, unsigned seed) {
    std::mt19937 rng(seed);
    ASSERT_TRUE(h.Open(path));
    const int64_t duration = h.engine().GetDuration();
    for (int i = 0; i < ops; ++i) {
        switch (rng() % 9) {
            case 0:
            case 1: h.engine().Play(); break;
            case 2: h.engine().Pause(); break;
            case 3: h.engine().Stop(); break;
            case 4:
            case 5: h.engine().Seek(static_cast<int64_t>(rng() % (duration + 200)) - 100); break;
            case 6: h.engine().SeekForward(rng() % 300); break;
            case 7: (void)h.engine().GetPosition(); break;
            case 8: std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000)); break;
        }
        const int64_t pos = h.engine().GetPosition();
        ASSERT_GE(pos, 0);
        ASSERT_LE(pos, duration + 1000);
        h.Pump();
    }
    h.engine().Stop();
    EXPECT_EQ(h.engine().GetState(), kStopped);
    EXPECT_EQ(h.engine().GetPosition(), 0);
    // Still fully usable: one clean playback to the end.
    ASSERT_TRUE(h.engine().Seek(duration - 100));
    ASSERT_TRUE(h.engine().Play());
    h.WaitFor([](const std::vector<PostedMessage>& log) {
        return !log.empty() && log.back().id == WM_PLAYER_STATE && log.back().wParam == kStopped;
    });
    h.Pump();
    EXPECT_EQ(h.engine().GetState(), kStopped);
    ExpectLegalStateSequence(h.States());
}

TEST(EngineStop, StressControlSurfaceAgainstTheDecodeThread) {
    const std::string path = LongTrack("stress.wav", 2);
    {
        // A paced device: the decode thread spends its time waiting for buffers.
        Harness h(NullFactory());
        OutputOptions o = h.Options();
        o.bufferMs = 60;
        o.suppressZeroSamples = 1;
        ASSERT_TRUE(h.engine().SetOutputOptions(o));
        Hammer(h, path, 1500, 1);
    }
    {
        // An unpaced device: tracks end all the time, racing the controls.
        Harness h(WavFactory(UniqueTempPath("stress-out.wav"), true));
        Hammer(h, path, 1500, 2);
    }
}

}  // namespace
}  // namespace tl::test
