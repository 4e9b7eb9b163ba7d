// Open, play to the end, replay, stop, pause and the posted state messages.
#include <gtest/gtest.h>

#include <thread>

#include "EngineTestSupport.h"

namespace tl::test {
namespace {

using namespace std::chrono_literals;

// Fade off, effects off and unity volume are the engine's defaults; these tests rely on them.
struct Track {
    // Where the WAV file was written; the name goes through UniqueTempPath.
    std::string path;
    // The samples alone, without the WAV header, so a test can compare them byte for byte with
    // what the output recorded.
    Bytes data;
};

// Writes a 440 Hz sine as a WAV file and keeps its samples. frames divided by rate gives the
// length: 4000 frames at 8000 Hz last 500 ms. Only 8 selects 8-bit samples; other depths get
// 16-bit data, so bits has to be 8 or 16 for header and data to agree.
Track MakeTrack(const std::string& name, int channels, int rate, int bits, int frames) {
    Track t;
    t.path = UniqueTempPath(name);
    t.data = bits == 8 ? Sine8(channels, rate, frames, 440) : Sine16(channels, rate, frames, 440);
    WriteBytes(t.path, PcmWav(channels, rate, bits, t.data));
    return t;
}

// The expected recording when one track is played twice into the same output file, with nothing
// between the two runs.
Bytes Twice(const Bytes& b) {
    Bytes r = b;
    r.insert(r.end(), b.begin(), b.end());
    return r;
}

TEST(EngineLifecycle, PlaysToTheEndThenReplaysFromTheStart) {
    // 11025 frames at 22050 Hz last half a second, hence the duration of 500 below.
    const Track t = MakeTrack("replay.wav", 2, 22050, 16, 22050 / 2);
    const std::string out = UniqueTempPath("replay-out.wav");
    Harness h(WavFactory(out, true));
    ASSERT_TRUE(h.Open(t.path));
    EXPECT_EQ(h.engine().GetSourceType(), kSourceWav);
    EXPECT_EQ(h.engine().GetDuration(), 500);

    ASSERT_TRUE(h.engine().Play());
    ASSERT_EQ(h.WaitStopped(), 0);
    EXPECT_EQ(h.engine().GetState(), kStopped);
    // The position goes back to 0 at the natural end, which is what lets the second Play start
    // from the first byte.
    EXPECT_EQ(h.engine().GetPosition(), 0);
    const auto first = std::vector<std::pair<int, intptr_t>>{{kPreparing, 0}, {kPlaying, 0}, {kStopped, 0}};
    EXPECT_EQ(h.States(), first);
    const auto levels = h.Messages(WM_PLAYER_LEVEL);
    ASSERT_FALSE(levels.empty());
    // The last level posted is zero on both sides, so a meter fed by these messages does not stay
    // up after the track.
    EXPECT_EQ(levels.back().wParam, 0u);
    EXPECT_EQ(levels.back().lParam, 0);

    ASSERT_TRUE(h.engine().Play());
    ASSERT_EQ(h.WaitStopped(), 0);
    EXPECT_EQ(h.engine().GetPosition(), 0);
    // States keeps the messages of the first playback too: three from each run make six.
    EXPECT_EQ(h.States().size(), 6u);

    // Both playbacks land in one file (same format): the data twice, from the first byte each time.
    const WavFile w = ReadWav(out);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.data.size(), 2 * t.data.size());
    // Comparing the bytes, beyond the size, also catches samples that were changed, swapped or
    // taken from the wrong place.
    EXPECT_TRUE(w.data == Twice(t.data));
}

TEST(EngineLifecycle, FormatInfoAndDuration) {
    const Track t = MakeTrack("format.wav", 1, 11025, 8, 11025 * 3 + 100);
    Harness h(NullFactory());
    TrackFormatInfo info;
    // No real track has -7 channels, so finding it again proves that the call wrote nothing.
    info.channels = -7;
    h.engine().GetFormatInfo(info);   // nothing open: untouched
    EXPECT_EQ(info.channels, -7);
    EXPECT_EQ(h.engine().GetDuration(), 0);
    EXPECT_EQ(h.engine().GetPosition(), 0);

    ASSERT_TRUE(h.Open(t.path));
    h.engine().GetFormatInfo(info);
    EXPECT_EQ(info.version, 0);
    EXPECT_EQ(info.layer, 0);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.sampleRate, 11025);
    // 11025 frames of one 8-bit channel make 88200 bits per second, which is cut to 88.
    EXPECT_EQ(info.kbps, 88);
    EXPECT_EQ(info.durationMs, 3009);   // 33175 / 11025 * 1000, truncated
    h.engine().Close();
    EXPECT_EQ(h.engine().GetSourceType(), kSourceNone);
    EXPECT_EQ(h.engine().GetDuration(), 0);
    // Close forgets the track, so Play has nothing to start and returns false.
    EXPECT_FALSE(h.engine().Play());
}

TEST(EngineLifecycle, TrackShorterThanThePrebufferPlaysCompletely) {
    const Track t = MakeTrack("short.wav", 2, 44100, 16, 2205);   // 50 ms
    const std::string out = UniqueTempPath("short-out.wav");
    Harness h(WavFactory(out, true));
    OutputOptions o = h.Options();
    // With a full prebuffer of 2000 ms asked for and only 50 ms of sound, the prebuffer can never
    // fill. Playback has to start because the track has ended, otherwise WaitStopped would not see
    // a clean stop.
    o.bufferMs = 2000;
    o.prebufferPercent = 100;
    ASSERT_TRUE(h.engine().SetOutputOptions(o));
    ASSERT_TRUE(h.Open(t.path));
    ASSERT_TRUE(h.engine().Play());
    ASSERT_EQ(h.WaitStopped(), 0);
    const WavFile w = ReadWav(out);
    ASSERT_TRUE(w.ok);
    EXPECT_TRUE(w.data == t.data);
}

TEST(EngineLifecycle, LevelMessagesWhileDrainingAndZeroAtTheEnd) {
    // Full-scale square wave, level metering on, a paced device: the drain lasts about as long as
    // the ring and posts the device's levels every millisecond.
    const std::string path = UniqueTempPath("levels.wav");
    Bytes data;
    // 4000 samples at 8000 Hz last 500 ms. The sign changes every 20 samples, which gives a 200 Hz
    // wave.
    for (int i = 0; i < 8000 / 2; ++i) {
        // 0x8001 is -32767 as a signed sample, the exact opposite of 0x7FFF, so both halves of the
        // wave are equally loud.
        const uint16_t v = (i / 20) % 2 ? 0x7FFF : 0x8001;
        PutU16(data, v);
    }
    WriteBytes(path, PcmWav(1, 8000, 16, data));
    Harness h(NullFactory());
    h.engine().SetLevelMetering(true);
    EXPECT_TRUE(h.engine().GetLevelMetering());
    ASSERT_TRUE(h.Open(path));
    ASSERT_TRUE(h.engine().Play());
    ASSERT_EQ(h.WaitStopped(), 0);

    // 8000 bytes in buffers of 2048: at most 4 level messages come from queued buffers.
    const auto levels = h.Messages(WM_PLAYER_LEVEL);
    // Queued buffers explain at most 4 messages, so a count above 30 can only be reached with
    // those posted during the drain.
    EXPECT_GT(levels.size(), 30u);
    int loud = 0;
    for (const auto& m : levels)
        if (m.wParam == 100 && m.lParam == 100) ++loud;
    // Full scale reads 100 in both parameters although the track is mono. The limit is far below
    // the expected count, to allow for a slow machine.
    EXPECT_GT(loud, 10);
    EXPECT_EQ(levels.back().wParam, 0u);
    EXPECT_EQ(levels.back().lParam, 0);
    // The (0, 0) comes before the Stopped message.
    const auto& log = h.Log();
    // Both loops' results are the last matching index. The order in the log is the order being
    // tested, so the two kinds of message have to be searched in one list.
    size_t lastLevel = 0, stopped = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].id == WM_PLAYER_LEVEL) lastLevel = i;
        if (log[i].id == WM_PLAYER_STATE && log[i].wParam == kStopped) stopped = i;
    }
    EXPECT_LT(lastLevel, stopped);
}

TEST(EngineLifecycle, PauseIsIgnoredWhilePreparing) {
    // Twenty seconds of sound, so the track cannot end by itself while the states are checked.
    const Track t = MakeTrack("gate.wav", 1, 8000, 16, 8000 * 20);
    // The events are shared because the factory lambda keeps its own copies of the pointers.
    // entered tells the test that the device was reached; gate lets it go on.
    auto gate = std::make_shared<ManualResetEvent>(false);
    auto entered = std::make_shared<ManualResetEvent>(false);
    Harness h([gate, entered] {
        return std::make_unique<GatedDevice>(NullFactory()(), gate, entered);
    });
    ASSERT_TRUE(h.Open(t.path));
    ASSERT_TRUE(h.engine().Play());
    // Waiting for the event instead of sleeping makes sure the engine is held in the preparing
    // state for the next checks.
    ASSERT_TRUE(entered->WaitFor(10s));
    EXPECT_EQ(h.engine().GetState(), kPreparing);
    EXPECT_FALSE(h.engine().Play());   // already running
    h.engine().Pause();
    EXPECT_EQ(h.engine().GetState(), kPreparing);
    gate->Set();
    ASSERT_TRUE(h.WaitState(kPlaying));
    h.engine().Pause();
    EXPECT_EQ(h.engine().GetState(), kPaused);
    const int64_t pausedAt = h.engine().GetPosition();
    std::this_thread::sleep_for(150ms);
    // A running device would have moved on by about 150 ms; 20 ms leaves room for a coarse clock.
    EXPECT_LE(h.engine().GetPosition(), pausedAt + 20);   // the device really is paused
    EXPECT_TRUE(h.engine().Play());                         // Play resumes a pause
    EXPECT_EQ(h.engine().GetState(), kPlaying);
    h.engine().Stop();
    // No WaitStopped ran here, so the posted messages are fetched before States is read.
    h.Pump();
    // The Pause and the second Play made while preparing leave no trace in this list.
    const auto expected = std::vector<std::pair<int, intptr_t>>{
        {kPreparing, 0}, {kPlaying, 0}, {kPaused, 0}, {kPlaying, 0}, {kStopped, 0}};
    EXPECT_EQ(h.States(), expected);
    EXPECT_EQ(h.engine().GetPosition(), 0);
}

TEST(EngineLifecycle, PauseAndResumeKeepPlayingFromTheSamePlace) {
    const Track t = MakeTrack("pause.wav", 2, 8000, 16, 8000 / 2);
    const std::string out = UniqueTempPath("pause-out.wav");
    Harness h(WavFactory(out, false));
    ASSERT_TRUE(h.Open(t.path));
    ASSERT_TRUE(h.engine().Play());
    ASSERT_TRUE(h.WaitState(kPlaying));
    std::this_thread::sleep_for(100ms);
    h.engine().Pause();
    std::this_thread::sleep_for(200ms);
    // A second Pause resumes, as Play does in the test above; without that the track would never
    // reach its end.
    h.engine().Pause();
    ASSERT_EQ(h.WaitStopped(), 0);
    // Paused time is not recorded as silence inside the track and nothing is lost or repeated.
    const WavFile w = ReadWav(out);
    ASSERT_TRUE(w.ok);
    EXPECT_TRUE(w.data == t.data);
}

TEST(EngineLifecycle, OutputOptionsAreCheckedAndRefusedWhilePlaying) {
    Harness h(NullFactory());
    OutputOptions o = h.Options();
    EXPECT_EQ(o.decodePriority, 2);
    EXPECT_EQ(o.bufferMs, 500);
    EXPECT_EQ(o.prebufferPercent, 10);
    EXPECT_EQ(o.fade, 0);
    EXPECT_EQ(o.suppressZeroSamples, 0);
    EXPECT_EQ(o.alwaysOpenDevice, 0);

    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(OutputOptions&);
        bool accepted;
    };
    const Case cases[] = {
        {"bufferMs 5", [](OutputOptions& x) { x.bufferMs = 5; }, false},
        {"bufferMs 10", [](OutputOptions& x) { x.bufferMs = 10; }, true},
        {"prebuffer 101", [](OutputOptions& x) { x.prebufferPercent = 101; }, false},
        {"prebuffer -1", [](OutputOptions& x) { x.prebufferPercent = -1; }, false},
        {"prebuffer 0", [](OutputOptions& x) { x.prebufferPercent = 0; }, true},
        {"prebuffer 100", [](OutputOptions& x) { x.prebufferPercent = 100; }, true},
        {"fade and always open", [](OutputOptions& x) { x.fade = 1; x.alwaysOpenDevice = 1; }, true},
    };
    for (const auto& c : cases) {
        // Rows build on each other: the options left by one row are the starting point of the
        // next. After "bufferMs 10" is accepted, the refused "prebuffer 101" must still leave 10
        // in place.
        OutputOptions before = h.Options();
        OutputOptions want = before;
        c.change(want);
        EXPECT_EQ(h.engine().SetOutputOptions(want), c.accepted) << c.name;
        const OutputOptions now = h.Options();
        // A refused set changes nothing at all, not even the fields that were valid.
        const OutputOptions& expect = c.accepted ? want : before;
        EXPECT_EQ(now.bufferMs, expect.bufferMs) << c.name;
        EXPECT_EQ(now.prebufferPercent, expect.prebufferPercent) << c.name;
        EXPECT_EQ(now.fade, expect.fade) << c.name;
        EXPECT_EQ(now.alwaysOpenDevice, expect.alwaysOpenDevice) << c.name;
    }

    const Track t = MakeTrack("options.wav", 1, 8000, 8, 8000 * 30);
    ASSERT_TRUE(h.Open(t.path));
    ASSERT_TRUE(h.engine().Play());
    ASSERT_TRUE(h.WaitState(kPlaying));
    OutputOptions o2 = h.Options();
    o2.suppressZeroSamples = 1;
    EXPECT_FALSE(h.engine().SetOutputOptions(o2));
    EXPECT_EQ(h.Options().suppressZeroSamples, 0);
    h.engine().Stop();
    // The very options refused during playback are accepted now, so it was the playing state and
    // not the value that mattered.
    EXPECT_TRUE(h.engine().SetOutputOptions(o2));
    EXPECT_EQ(h.Options().suppressZeroSamples, 1);
}

TEST(EngineLifecycle, FailuresEndCleanly) {
    // Missing and refused files.
    {
        Harness h(NullFactory());
        EXPECT_FALSE(h.Open(UniqueTempPath("nowhere.wav")));
        EXPECT_EQ(h.engine().GetSourceType(), kSourceNone);
        EXPECT_FALSE(h.engine().Play());
        EXPECT_FALSE(h.engine().Seek(0));
        EXPECT_FALSE(h.engine().SeekForward(1000));
        EXPECT_FALSE(h.engine().SeekBackward(1000));
        const std::string text = UniqueTempPath("text.wav");
        // Nine bytes of text under a .wav name: the extension alone does not make a file open.
        WriteBytes(text, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'});
        EXPECT_FALSE(h.Open(text));
        // A folder is refused like a missing file.
        EXPECT_FALSE(h.Open(ProcessTempDir().path()));
        h.engine().Stop();
        h.engine().Pause();
        h.Pump();
        // Stop and Pause with nothing open post no state messages.
        EXPECT_TRUE(h.States().empty());
    }
    // A good file replaced by a refused one leaves nothing open.
    {
        Harness h(NullFactory());
        const Track t = MakeTrack("then-bad.wav", 1, 8000, 8, 800);
        ASSERT_TRUE(h.Open(t.path));
        Bytes bad = PcmWav(1, 8000, 8, Bytes(10, 128));
        // Byte 8 is where a RIFF header names its form, "WAVE"; with the X it no longer matches,
        // while the rest of the file stays intact.
        bad[8] = 'X';
        const std::string badPath = UniqueTempPath("bad.wav");
        WriteBytes(badPath, bad);
        EXPECT_FALSE(h.Open(badPath));
        EXPECT_EQ(h.engine().GetSourceType(), kSourceNone);
        EXPECT_EQ(h.engine().GetDuration(), 0);
    }
    // An output device that cannot open: Stopped with the error flag, and again on the next try.
    {
        Harness h([] { return std::make_unique<FailingDevice>(); });
        const Track t = MakeTrack("nodevice.wav", 2, 44100, 16, 4410);
        ASSERT_TRUE(h.Open(t.path));
        for (int round = 0; round < 2; ++round) {
            // Play still returns true, because the device failure is reported later through the
            // Stopped message. The second round shows that a failed start does not block another
            // try.
            ASSERT_TRUE(h.engine().Play());
            EXPECT_EQ(h.WaitStopped(), 1);
            EXPECT_EQ(h.engine().GetPosition(), 0);
        }
        h.engine().Stop();
        // Starting from 1 makes the zeros below prove that the call wrote them.
        uint32_t total = 1, used = 1, st = 1, su = 1;
        h.engine().GetBufferInfo(total, used, st, su);
        EXPECT_EQ(total, 0u);
        EXPECT_EQ(used, 0u);
        EXPECT_EQ(st, 0u);
        EXPECT_EQ(su, 0u);
    }
}

TEST(EngineLifecycle, CloseOutputDeviceStopsAndReleases) {
    const Track t = MakeTrack("release.wav", 2, 8000, 16, 8000 * 30);
    Harness h(NullFactory());
    ASSERT_TRUE(h.Open(t.path));
    ASSERT_TRUE(h.engine().Play());
    ASSERT_TRUE(h.WaitState(kPlaying));
    uint32_t total = 0, used = 0, st = 0, su = 0;
    h.engine().GetBufferInfo(total, used, st, su);
    // 500 ms at 32000 bytes per second are 16000 bytes, or 3.9 buffers of 4096, so the total is
    // 16384.
    EXPECT_EQ(total, 4096u * 4);   // 8000 Hz stereo 16-bit: 4 KB buffers, 500 ms -> 4 of them
    // Called in mid-track without a Stop before it: the call has to end playback itself.
    h.engine().CloseOutputDevice();
    EXPECT_EQ(h.engine().GetState(), kStopped);
    h.engine().GetBufferInfo(total, used, st, su);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(used, 0u);
}

TEST(EngineLifecycle, AlwaysOpenDeviceStaysOpenBetweenTracks) {
    const Track t = MakeTrack("always.wav", 2, 8000, 16, 4000);
    const std::string out = UniqueTempPath("always-out.wav");
    Harness h(WavFactory(out, true));
    OutputOptions o = h.Options();
    o.alwaysOpenDevice = 1;
    ASSERT_TRUE(h.engine().SetOutputOptions(o));
    ASSERT_TRUE(h.Open(t.path));
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(h.engine().Play());
        ASSERT_EQ(h.WaitStopped(), 0);
        // Each checked variable starts at the value that would fail its check, so an untouched one
        // is noticed.
        uint32_t total = 0, used = 1, st = 0, su = 0;
        h.engine().GetBufferInfo(total, used, st, su);
        EXPECT_GT(total, 0u) << "the device was closed";
        EXPECT_EQ(used, 0u);
    }
    // In this mode the drain ends once the output thread has copied the last samples into a
    // device buffer; that buffer (padded with filler, played by the clock) needs a moment.
    std::this_thread::sleep_for(800ms);
    // Nothing before this closed the device, so it is closed here before the recording is read.
    h.engine().CloseOutputDevice();
    const WavFile w = ReadWav(out);
    ASSERT_TRUE(w.ok);
    // An exact match also means that no filler was recorded between the two rounds.
    EXPECT_TRUE(w.data == Twice(t.data));
}

TEST(EngineLifecycle, VolumeIsKept) {
    Harness h(NullFactory());
    EXPECT_EQ(h.engine().GetVolume(), 0xFFFFFFFFu);
    // The two 16-bit halves differ, so swapping them or copying one over the other would show.
    h.engine().SetVolume(0x80004000u);
    EXPECT_EQ(h.engine().GetVolume(), 0x80004000u);
}

}  // namespace
}  // namespace tl::test
