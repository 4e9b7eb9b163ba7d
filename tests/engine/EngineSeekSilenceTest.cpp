// Seeking (bounds, during the final drain, its effect on fade and trimming) and the silence
// suppression of the buffer pipeline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "EngineTestSupport.h"

namespace tl::test {
namespace {

using namespace std::chrono_literals;

std::string WriteTrack(const std::string& name, int channels, int rate, int bits, const Bytes& data) {
    const std::string path = UniqueTempPath(name);
    WriteBytes(path, PcmWav(channels, rate, bits, data));
    return path;
}

int16_t S16(const Bytes& b, size_t frame, int channels = 1) {
    const size_t p = frame * channels * 2;
    return static_cast<int16_t>(b[p] | b[p + 1] << 8);
}

TEST(EngineSeek, BoundsWhileStopped) {
    const std::string path = WriteTrack("bounds.wav", 1, 8000, 16, Sine16(1, 8000, 8000, 300));
    Harness h(NullFactory());
    ASSERT_TRUE(h.Open(path));
    ASSERT_EQ(h.engine().GetDuration(), 1000);
    EXPECT_FALSE(h.engine().Seek(1000));
    EXPECT_FALSE(h.engine().Seek(5000));
    EXPECT_EQ(h.engine().GetPosition(), 0);
    EXPECT_TRUE(h.engine().Seek(999));
    EXPECT_EQ(h.engine().GetPosition(), 999);
    EXPECT_TRUE(h.engine().Seek(400));
    EXPECT_EQ(h.engine().GetPosition(), 400);
    EXPECT_TRUE(h.engine().SeekForward(250));
    EXPECT_EQ(h.engine().GetPosition(), 650);
    EXPECT_TRUE(h.engine().SeekBackward(100));
    EXPECT_EQ(h.engine().GetPosition(), 550);
    EXPECT_FALSE(h.engine().SeekForward(600));
    EXPECT_EQ(h.engine().GetPosition(), 550);
    EXPECT_TRUE(h.engine().Seek(-5));
    EXPECT_EQ(h.engine().GetPosition(), 0);
    EXPECT_TRUE(h.engine().SeekBackward(10000));
    EXPECT_EQ(h.engine().GetPosition(), 0);
    h.Pump();
    EXPECT_TRUE(h.States().empty());
}

TEST(EngineSeek, PlaybackStartsWhereTheSeekPutIt) {
    const Bytes data = Sine16(2, 8000, 8000, 440);
    const std::string path = WriteTrack("seekplay.wav", 2, 8000, 16, data);
    const std::string out = UniqueTempPath("seekplay-out.wav");
    Harness h(WavFactory(out, true));
    ASSERT_TRUE(h.Open(path));
    ASSERT_TRUE(h.engine().Seek(250));
    ASSERT_TRUE(h.engine().Play());
    ASSERT_EQ(h.WaitStopped(), 0);
    const WavFile w = ReadWav(out);
    ASSERT_TRUE(w.ok);
    EXPECT_TRUE(w.data == Bytes(data.begin() + 2000 * 4, data.end()));
}

TEST(EngineSeek, SeekDuringTheFinalDrainContinuesPlayback) {
    // The whole second fits the ring and never reaches a 100 % prebuffer, so every sample is
    // queued before the device starts: once the position moves, the engine is draining.
    const Bytes data = Sine16(1, 8000, 8000, 440);
    const std::string path = WriteTrack("drain.wav", 1, 8000, 16, data);
    const std::string out = UniqueTempPath("drain-out.wav");
    Harness h(WavFactory(out, false));
    OutputOptions o = h.Options();
    o.bufferMs = 5000;
    o.prebufferPercent = 100;
    ASSERT_TRUE(h.engine().SetOutputOptions(o));
    ASSERT_TRUE(h.Open(path));
    ASSERT_TRUE(h.engine().Play());
    ASSERT_TRUE(h.WaitState(kPlaying));
    int64_t pos = 0;
    const auto give = std::chrono::steady_clock::now() + 10s;
    while ((pos = h.engine().GetPosition()) < 200 && std::chrono::steady_clock::now() < give)
        std::this_thread::sleep_for(2ms);
    ASSERT_GE(pos, 200);
    ASSERT_LT(pos, 900);
    ASSERT_TRUE(h.engine().Seek(500));
    ASSERT_EQ(h.WaitStopped(), 0);
    // What was heard before the seek, then the second half of the track.
    const WavFile w = ReadWav(out);
    ASSERT_TRUE(w.ok);
    const size_t half = data.size() / 2;
    ASSERT_GE(w.data.size(), half + static_cast<size_t>(pos) * 16);
    EXPECT_TRUE(Bytes(w.data.end() - static_cast<long>(half), w.data.end()) == Bytes(data.begin() + half, data.end()));
    // One Stopped only, at the very end.
    int stops = 0;
    for (const auto& s : h.States()) stops += s.first == kStopped;
    EXPECT_EQ(stops, 1);
}

TEST(EngineSeek, SeekToTheStartCancelsTheFadeAndASeekElsewhereKeepsIt) {
    const Bytes data = Sine16(1, 8000, 8000 * 2, 200, 20000);
    const std::string path = WriteTrack("fade.wav", 1, 8000, 16, data);
    struct Case {
        const char* name;
        int64_t seekMs;
        bool faded;
    };
    for (const Case c : {Case{"from the start", 0, false}, Case{"from the middle", 1000, true}}) {
        const std::string out = UniqueTempPath("fade-out.wav");
        Harness h(WavFactory(out, true));
        OutputOptions o = h.Options();
        o.fade = 1;
        ASSERT_TRUE(h.engine().SetOutputOptions(o));
        ASSERT_TRUE(h.Open(path));
        ASSERT_TRUE(h.engine().Seek(c.seekMs));
        ASSERT_TRUE(h.engine().Play());
        ASSERT_EQ(h.WaitStopped(), 0) << c.name;
        const WavFile w = ReadWav(out);
        ASSERT_TRUE(w.ok);
        const size_t first = static_cast<size_t>(c.seekMs) * 8;
        ASSERT_EQ(w.data.size(), data.size() - first * 2) << c.name;
        // Frame 10 of a 200 Hz sine at 8 kHz is a crest; faded in, it is a small fraction of it.
        const int in = S16(data, first + 10), got = S16(w.data, 10);
        if (c.faded) {
            EXPECT_LT(std::abs(got), std::abs(in) / 10) << c.name;
        } else {
            EXPECT_EQ(got, in) << c.name;
            EXPECT_TRUE(w.data == data) << c.name;
        }
    }
}

TEST(EngineSilence, PureSilenceEndsWithoutQueueingAndAdvancesThePosition) {
    const std::string path = WriteTrack("silent.wav", 2, 8000, 16, Silence(2, 16, 8000 * 3));
    const std::string out = UniqueTempPath("silent-out.wav");
    Harness h(WavFactory(out, true));
    OutputOptions o = h.Options();
    o.suppressZeroSamples = 1;
    ASSERT_TRUE(h.engine().SetOutputOptions(o));
    ASSERT_TRUE(h.Open(path));
    ASSERT_TRUE(h.engine().Play());
    ASSERT_EQ(h.WaitStopped(), 0);
    // Nothing reached the device, so only the final (0, 0) level was posted.
    const auto levels = h.Messages(WM_PLAYER_LEVEL);
    ASSERT_EQ(levels.size(), 1u);
    const WavFile w = ReadWav(out);
    EXPECT_TRUE(w.data.empty());
}

TEST(EngineSilence, LeadingSilenceIsSkippedAndCountedInThePosition) {
    Bytes data = Silence(1, 16, 8000 * 3);
    const Bytes tone = Sine16(1, 8000, 8000, 440, 10000);
    data.insert(data.end(), tone.begin(), tone.end());
    const std::string path = WriteTrack("lead.wav", 1, 8000, 16, data);
    const std::string out = UniqueTempPath("lead-out.wav");
    Harness h(WavFactory(out, false));
    OutputOptions o = h.Options();
    o.suppressZeroSamples = 1;
    ASSERT_TRUE(h.engine().SetOutputOptions(o));
    ASSERT_TRUE(h.Open(path));
    ASSERT_TRUE(h.engine().Play());
    ASSERT_TRUE(h.WaitState(kPlaying));
    int64_t most = 0;
    while (h.engine().GetState() != kStopped) {
        most = std::max(most, h.engine().GetPosition());
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(h.WaitStopped(), 0);
    EXPECT_GE(most, 3500);   // the skipped three seconds count
    const WavFile w = ReadWav(out);
    ASSERT_TRUE(w.ok);
    // The sine's first samples are within the silence band too; what plays is the rest of it.
    ASSERT_GE(w.data.size(), tone.size() - 8);
    ASSERT_LE(w.data.size(), tone.size());
    EXPECT_TRUE(w.data == Bytes(tone.end() - static_cast<long>(w.data.size()), tone.end()));
    EXPECT_GT(std::abs(S16(w.data, 0)), 16);
}

TEST(EngineSilence, TrailingSilenceInTheLastTenSecondsEndsTheTrack) {
    const Bytes sine = Sine16(1, 8000, 4001, 440, 10000);
    const Bytes tone(sine.begin() + 2, sine.end());   // from the first frame that is not silent
    Bytes data = tone;
    const Bytes quiet = Silence(1, 16, 8000 * 2);
    data.insert(data.end(), quiet.begin(), quiet.end());
    const std::string path = WriteTrack("trail.wav", 1, 8000, 16, data);
    const std::string out = UniqueTempPath("trail-out.wav");
    Harness h(WavFactory(out, true));
    OutputOptions o = h.Options();
    o.suppressZeroSamples = 1;
    ASSERT_TRUE(h.engine().SetOutputOptions(o));
    ASSERT_TRUE(h.Open(path));
    ASSERT_TRUE(h.engine().Play());
    ASSERT_EQ(h.WaitStopped(), 0);
    const WavFile w = ReadWav(out);
    ASSERT_TRUE(w.ok);
    EXPECT_LE(w.data.size(), tone.size());
    EXPECT_GE(w.data.size(), tone.size() - 16);
    EXPECT_TRUE(Bytes(tone.begin(), tone.begin() + static_cast<long>(w.data.size())) == w.data);
}

TEST(EngineSilence, SilenceIsKeptWhenSuppressionIsOff) {
    Bytes data = Silence(1, 8, 4000);
    const Bytes tone = Sine8(1, 8000, 4000, 300);
    data.insert(data.end(), tone.begin(), tone.end());
    data.insert(data.end(), 4000, 128);
    const std::string path = WriteTrack("keep.wav", 1, 8000, 8, data);
    const std::string out = UniqueTempPath("keep-out.wav");
    Harness h(WavFactory(out, true));
    ASSERT_TRUE(h.Open(path));
    ASSERT_TRUE(h.engine().Play());
    ASSERT_EQ(h.WaitStopped(), 0);
    const WavFile w = ReadWav(out);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.bits, 8);
    EXPECT_TRUE(w.data == data);
}

}  // namespace
}  // namespace tl::test
