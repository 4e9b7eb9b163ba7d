// The decoder contract driven by a source made only for the test: an in-memory ramp whose every
// frame has its own value, so the device output shows exactly which frames were played and
// where a seek jumped.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "EngineTestSupport.h"
#include "engine/Source.h"

namespace tl::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 8000;
constexpr int kChannels = 2;
constexpr int kFrameBytes = kChannels * 2;

// Left and right of frame i; never silent, so no trimming touches the ramp.
int16_t RampLeft(int64_t i) { return static_cast<int16_t>(1000 + i % 20000); }
int16_t RampRight(int64_t i) { return static_cast<int16_t>(-1000 - i % 20000); }

// What the current test wants of the ramp source, and what it saw. The format table takes a plain
// function, so the source finds this through one pointer the test sets.
struct RampScript {
    int64_t frames = kRate * 2;
    int64_t seekBlock = 100;              // seeks land on a multiple of this
    bool refuseSeeks = false;
    bool runsEqualizer = false;
    int64_t holdAfter = -1;               // frames committed before Run waits for `release`
    ManualResetEvent held;                // set when Run waits
    ManualResetEvent release;
    std::atomic<bool> inGetSpace{false};
    std::atomic<int64_t> committed{0};
    std::atomic<int> seeksDone{0};
    std::atomic<int> lastRun{-1};
};
RampScript* g_script = nullptr;

class RampSource final : public Source {
public:
    explicit RampSource(DecoderClient& client) : client_(client) {}

    bool Open(const std::u16string& path) override {
        if (path != u"ramp" || !g_script) return false;
        SourceInfo info;
        info.type = kSourceWav;
        info.format.channels = kChannels;
        info.format.sampleRate = kRate;
        info.format.kbps = kRate * kFrameBytes * 8 / 1000;
        info.bitsPerSample = 16;
        info.totalSamples = g_script->frames;
        info.runsEqualizer = g_script->runsEqualizer;
        client_.Ready(info);
        next_ = 0;
        return true;
    }
    void Close() override { next_ = 0; }
    std::optional<int64_t> Seek(int64_t frame) override {
        if (g_script->refuseSeeks) return std::nullopt;
        next_ = frame - frame % g_script->seekBlock;
        return next_;
    }
    void Rewind() override { next_ = 0; }

    RunResult Run() override {
        const RunResult r = RunRamp();
        g_script->lastRun = r;
        return r;
    }

private:
    RunResult RunRamp() {
        RampScript& s = *g_script;
        bool heldOnce = false;
        for (;;) {
            s.inGetSpace = true;
            const std::span<uint8_t> room = client_.GetSpace(kFrameBytes);
            s.inGetSpace = false;
            LockGuard lock(client_.InputLock());
            const DecoderCommand cmd = client_.GetCommand();
            if (cmd == DecoderCommand::kStop) return kRunStopped;
            if (cmd == DecoderCommand::kSeek) {
                client_.SeekDone();
                ++s.seeksDone;
                continue;
            }
            if (cmd == DecoderCommand::kEnd) return kRunEnd;
            if (room.empty()) return kRunError;
            int64_t n = std::min<int64_t>(static_cast<int64_t>(room.size()) / kFrameBytes, s.frames - next_);
            if (!heldOnce && s.holdAfter >= 0) n = std::min(n, s.holdAfter - s.committed.load());
            if (n <= 0 && next_ >= s.frames) return kRunEnd;
            auto* out = reinterpret_cast<int16_t*>(room.data());
            for (int64_t i = 0; i < n; ++i) {
                out[2 * i] = RampLeft(next_ + i);
                out[2 * i + 1] = RampRight(next_ + i);
            }
            next_ += n;
            client_.Commit(static_cast<uint32_t>(n * kFrameBytes));
            lock.Release();
            s.committed += n;
            if (!heldOnce && s.holdAfter >= 0 && s.committed >= s.holdAfter) {
                heldOnce = true;
                s.held.Set();
                s.release.Wait();
            }
        }
    }

    DecoderClient& client_;
    int64_t next_ = 0;   // the next frame; under the input lock
};

std::unique_ptr<Source> MakeRamp(DecoderClient& client) { return std::make_unique<RampSource>(client); }

constexpr FormatExtension kRampExtensions[] = {{u"ramp", "application/x-ramp"}};
const SourceFormat kRampRows[] = {{kSourceWav, kRampExtensions, nullptr, nullptr, MakeRamp, nullptr}};
const FormatTable kRampTable{kRampRows, nullptr, {}};   // no plug-ins

// An engine with only the ramp source, its script, and the messages it posts.
class RampEngine {
public:
    RampEngine(WaveOutput::DeviceFactory factory) : engine_(kRampTable, std::move(factory)) {
        g_script = &script;
        engine_.SetNotifyWindow(&sink_);
    }
    ~RampEngine() {
        script.release.Set();
        engine_.Close();
        g_script = nullptr;
    }
    PlayerEngine& engine() { return engine_; }

    bool WaitState(PlayState want, std::chrono::milliseconds timeout = 20s) {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            if (engine_.GetState() == want) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    // The error flag of the first Stopped message, or -1 when none came.
    intptr_t WaitStopped(std::chrono::milliseconds timeout = 20s) {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            while (auto m = sink_.TryTake())
                if (m->id == WM_PLAYER_STATE && m->wParam == kStopped) return m->lParam;
            std::this_thread::sleep_for(1ms);
        }
        return -1;
    }

    RampScript script;

private:
    QueueMessageSink sink_;
    PlayerEngine engine_;
};

// Frames of a 16-bit stereo recording as (left, right) pairs.
std::vector<std::pair<int16_t, int16_t>> Frames(const WavFile& w) {
    std::vector<std::pair<int16_t, int16_t>> out;
    for (size_t i = 0; i + 3 < w.data.size(); i += 4) {
        const auto l = static_cast<int16_t>(w.data[i] | w.data[i + 1] << 8);
        const auto r = static_cast<int16_t>(w.data[i + 2] | w.data[i + 3] << 8);
        out.emplace_back(l, r);
    }
    return out;
}

// Checks that `got` is the ramp from frame `from` on, to the end of the track.
void ExpectRampFrom(const std::vector<std::pair<int16_t, int16_t>>& got, size_t at, int64_t from,
                    int64_t total) {
    ASSERT_EQ(static_cast<int64_t>(got.size() - at), total - from);
    for (size_t i = at; i < got.size(); ++i) {
        const int64_t f = from + static_cast<int64_t>(i - at);
        ASSERT_EQ(got[i].first, RampLeft(f)) << "frame " << i;
        ASSERT_EQ(got[i].second, RampRight(f)) << "frame " << i;
    }
}

TEST(DecoderContract, FormatAtOpenAndCommitsReachTheDevice) {
    const std::string out = UniqueTempPath("ramp-plain.wav");
    RampEngine r(WavFactory(out, true));
    PlayerEngine& e = r.engine();
    ASSERT_TRUE(e.OpenFile(u"ramp"));
    EXPECT_FALSE(e.OpenFile(u"not-a-ramp"));
    EXPECT_EQ(e.GetSourceType(), kSourceNone);
    ASSERT_TRUE(e.OpenFile(u"ramp"));
    EXPECT_EQ(e.GetSourceType(), kSourceWav);
    EXPECT_EQ(e.GetDuration(), 2000);
    TrackFormatInfo info;
    e.GetFormatInfo(info);
    EXPECT_EQ(info.channels, kChannels);
    EXPECT_EQ(info.sampleRate, kRate);
    EXPECT_EQ(info.kbps, 256);
    EXPECT_EQ(info.durationMs, 2000);

    ASSERT_TRUE(e.Play());
    EXPECT_EQ(r.WaitStopped(), 0);
    EXPECT_EQ(r.script.lastRun.load(), kRunEnd);
    const WavFile w = ReadWav(out);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.channels, kChannels);
    EXPECT_EQ(w.rate, kRate);
    EXPECT_EQ(w.bits, 16);
    ExpectRampFrom(Frames(w), 0, 0, r.script.frames);
}

// The engine applies the preamp on commit unless the source ran the equaliser itself.
TEST(DecoderContract, CommitAppliesThePreampUnlessTheSourceEqualises) {
    for (const bool runsEqualizer : {false, true}) {
        SCOPED_TRACE(runsEqualizer ? "source equalises" : "engine preamp");
        const std::string out = UniqueTempPath(runsEqualizer ? "ramp-eq.wav" : "ramp-preamp.wav");
        RampEngine r(WavFactory(out, true));
        r.script.runsEqualizer = runsEqualizer;
        EqualizerSettings eq;
        eq.enabled = 1;
        eq.preamp = 62;   // 25/256
        r.engine().SetEqualizer(eq);
        ASSERT_TRUE(r.engine().OpenFile(u"ramp"));
        ASSERT_TRUE(r.engine().Play());
        EXPECT_EQ(r.WaitStopped(), 0);
        const auto got = Frames(ReadWav(out));
        ASSERT_EQ(static_cast<int64_t>(got.size()), r.script.frames);
        for (size_t i = 0; i < got.size(); ++i) {
            const int gain = runsEqualizer ? 256 : 25;
            ASSERT_EQ(got[i].first, (RampLeft(static_cast<int64_t>(i)) * gain) >> 8) << i;
            ASSERT_EQ(got[i].second, (RampRight(static_cast<int64_t>(i)) * gain) >> 8) << i;
        }
    }
}

// A seek while stopped: answered at once, the position is the landed frame, and playback starts
// there.
TEST(DecoderContract, SeekWhileStoppedLandsAndPlaysFromThere) {
    const std::string out = UniqueTempPath("ramp-stopped-seek.wav");
    RampEngine r(WavFactory(out, true));
    PlayerEngine& e = r.engine();
    ASSERT_TRUE(e.OpenFile(u"ramp"));
    ASSERT_TRUE(e.Seek(1030));   // frame 8240, landed on 8200
    EXPECT_EQ(e.GetPosition(), 1025);
    ASSERT_TRUE(e.Play());
    EXPECT_EQ(r.WaitStopped(), 0);
    ExpectRampFrom(Frames(ReadWav(out)), 0, 8200, r.script.frames);
}

// A seek while the decode thread is mid-track: done (position = landed frame, output continues
// there) or failed (position unchanged, the ramp plays on without a jump).
TEST(DecoderContract, SeekDuringPlaybackDoneOrFailed) {
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "failed" : "done");
        const std::string out = UniqueTempPath(refuse ? "ramp-seek-failed.wav" : "ramp-seek-done.wav");
        RampEngine r(WavFactory(out, true));
        PlayerEngine& e = r.engine();
        r.script.holdAfter = 3000;
        r.script.refuseSeeks = refuse;
        ASSERT_TRUE(e.OpenFile(u"ramp"));
        ASSERT_TRUE(e.Play());
        ASSERT_TRUE(r.script.held.WaitFor(20s));
        const int64_t before = e.GetPosition();
        EXPECT_EQ(e.Seek(1510), !refuse);   // frame 12080, landed on 12000
        if (refuse) {
            // Still where playback was: at most the 3000 frames committed so far.
            EXPECT_GE(e.GetPosition(), before);
            EXPECT_LE(e.GetPosition(), 375);
        } else {
            EXPECT_EQ(e.GetPosition(), 1500);
        }
        r.script.release.Set();
        EXPECT_EQ(r.WaitStopped(), 0);
        EXPECT_EQ(r.script.lastRun.load(), kRunEnd);
        EXPECT_EQ(r.script.seeksDone.load(), refuse ? 0 : 1);

        const auto got = Frames(ReadWav(out));
        if (refuse) {
            ExpectRampFrom(got, 0, 0, r.script.frames);
            continue;
        }
        // What played before the seek is a start of the ramp; from the jump on it is the ramp
        // from the landed frame to the end.
        size_t jump = 0;
        while (jump < got.size() && got[jump].first == RampLeft(static_cast<int64_t>(jump))) ++jump;
        ASSERT_LE(jump, size_t{3000});
        ExpectRampFrom(got, jump, 12000, r.script.frames);
    }
}

// Stop ends a decode thread that waits for space in a full ring (device paused) promptly, and
// the source answers the stop rather than an error.
TEST(DecoderContract, StopWhileTheSourceWaitsForSpace) {
    RampEngine r(NullFactory());
    r.script.frames = kRate * 120;
    PlayerEngine& e = r.engine();
    ASSERT_TRUE(e.OpenFile(u"ramp"));
    ASSERT_TRUE(e.Play());
    ASSERT_TRUE(r.WaitState(kPlaying));
    e.Pause();
    ASSERT_TRUE(r.WaitState(kPaused));
    // Waiting: inside GetSpace with nothing committed for a while.
    bool waiting = false;
    for (const auto end = Clock::now() + 20s; !waiting && Clock::now() < end;) {
        const int64_t c = r.script.committed;
        std::this_thread::sleep_for(50ms);
        waiting = r.script.inGetSpace && r.script.committed == c;
    }
    ASSERT_TRUE(waiting);
    const auto t0 = Clock::now();
    e.Stop();
    EXPECT_LT(Clock::now() - t0, 2s);
    EXPECT_EQ(e.GetState(), kStopped);
    EXPECT_EQ(r.script.lastRun.load(), kRunStopped);
    EXPECT_EQ(r.WaitStopped(), 0);
}

}  // namespace
}  // namespace tl::test
