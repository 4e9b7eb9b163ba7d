/*
 * Exercises the choice of an audio output from a settings string, then the behaviour of the
 * clock-paced Null device and the WAV-recording device. The playing tests share one path: Open
 * with a format and a callback from Completions, Write headers that point into the test's own byte
 * buffers, wait with WaitUntil until the callbacks have arrived, then check frame counts or the
 * recorded file. Callbacks arrive while the test thread sleeps or polls, so Completions guards its
 * lists with a mutex. The recording tests close the device before they parse its file.
 */
#include "platform/AudioDevice.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/NullDevice.h"
#include "platform/WavFileDevice.h"
#include "tests/audio/AudioTestSupport.h"

namespace tl::test {
namespace {

TEST(AudioDeviceChoice, ParsesTheEnvironmentSetting) {
    struct Case { const char* text; AudioDeviceChoice::Kind kind; const char* path; bool fast; };
    // The comma cases pin down the suffix rule: only a trailing ",fast" is split off, so
    // "/tmp/a,b.wav" stays whole. With an empty path the fast flag is dropped along with the WAV
    // choice. Matching is case-sensitive, hence "NULL" gives the default.
    const Case cases[] = {
        {"", AudioDeviceChoice::Alsa, "", false},
        {"alsa", AudioDeviceChoice::Alsa, "", false},
        {"null", AudioDeviceChoice::Null, "", false},
        {"wav:/tmp/out.wav", AudioDeviceChoice::WavFile, "/tmp/out.wav", false},
        {"wav:/tmp/out.wav,fast", AudioDeviceChoice::WavFile, "/tmp/out.wav", true},
        {"wav:/tmp/a,b.wav", AudioDeviceChoice::WavFile, "/tmp/a,b.wav", false},
        {"wav:", AudioDeviceChoice::Alsa, "", false},          // no path: the default
        {"wav:,fast", AudioDeviceChoice::Alsa, "", false},
        {"pulse", AudioDeviceChoice::Alsa, "", false},         // unknown: the default
        {"NULL", AudioDeviceChoice::Alsa, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const AudioDeviceChoice got = ParseAudioDeviceChoice(c.text);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.wavPath, c.path);
        EXPECT_EQ(got.fast, c.fast);
    }
}

TEST(AudioDeviceChoice, CountsAndMakesDevices) {
    AudioDeviceChoice null;
    null.kind = AudioDeviceChoice::Null;
    EXPECT_EQ(AudioDeviceCount(null), 1);
    // The temporary owner lives until the end of the full expression, so the raw pointer is still
    // valid during the cast.
    EXPECT_NE(dynamic_cast<NullDevice*>(MakeAudioDevice(null).get()), nullptr);

    AudioDeviceChoice wav = ParseAudioDeviceChoice("wav:" + UniqueTempPath("count.wav"));
    EXPECT_EQ(AudioDeviceCount(wav), 1);
    EXPECT_NE(dynamic_cast<WavFileDevice*>(MakeAudioDevice(wav).get()), nullptr);
    // The count depends on the path: with a folder that does not exist there is no usable device,
    // so it drops from 1 to 0.
    wav.wavPath = "/nonexistent-folder-for-tunelume/x.wav";
    EXPECT_EQ(AudioDeviceCount(wav), 0);

    // ALSA without a sound card: the Null device stands in.
    setenv("TUNELUME_ALSA_PCM", "nonexistent_pcm_for_tunelume", 1);
    AudioDeviceChoice alsa;
    EXPECT_EQ(AudioDeviceCount(alsa), 1);
    auto dev = MakeAudioDevice(alsa);
    EXPECT_NE(dynamic_cast<NullDevice*>(dev.get()), nullptr);
    // The environment belongs to the whole process, so the setting must not leak into later tests.
    // The checks above are EXPECTs, so a failed one still reaches this line.
    unsetenv("TUNELUME_ALSA_PCM");
}

// Records the order and the time of completions.
struct Completions {
    std::mutex m;
    std::vector<WaveHeader*> order;
    std::vector<std::chrono::steady_clock::time_point> at;
    AudioDevice::Completion Callback() {
        // Captures this, so the object must stay in place until the last completion has been
        // delivered. Both lists grow under one lock, which keeps order[i] and at[i] describing the
        // same buffer.
        return [this](WaveHeader* h) {
            std::lock_guard<std::mutex> g(m);
            order.push_back(h);
            at.push_back(std::chrono::steady_clock::now());
        };
    }
    size_t Count() {
        std::lock_guard<std::mutex> g(m);
        return order.size();
    }
};

// The header borrows the bytes without copying them: data must neither be resized nor destroyed
// until the header has completed. Taking a non-const reference keeps temporaries out.
WaveHeader Header(Bytes& data) {
    WaveHeader h;
    h.data = data.data();
    h.bufferLength = h.bytesRecorded = static_cast<uint32_t>(data.size());
    return h;
}

TEST(AudioDevice, FormatsNoDeviceCanPlayAreRefusedBeforeAnythingStarts) {
    struct Case { PcmFormat f; bool playable; };
    const Case cases[] = {
        {{1, 8000, 8}, true},   {{2, 44100, 16}, true}, {{0, 44100, 16}, false},
        {{-1, 44100, 16}, false}, {{2, 0, 16}, false},  {{2, 44100, 24}, false},
        {{2, 44100, 0}, false},
    };
    const std::string path = UniqueTempPath("refused.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f.channels << " ch " << c.f.sampleRate << " Hz " << c.f.bits << " bit");
        EXPECT_EQ(c.f.IsPlayable(), c.playable);
        const DeviceOpenResult want = c.playable ? DeviceOpenResult::Ok : DeviceOpenResult::Error;
        Completions done;
        NullDevice null;
        // Each device is closed even when Open refused the format, so Close has to cope with a
        // device that never started.
        EXPECT_EQ(null.Open(c.f, done.Callback()), want);
        null.Close();
        WavFileDevice wav(path, true);
        EXPECT_EQ(wav.Open(c.f, done.Callback()), want);
        wav.Close();
        // A refused format never reaches the recording.
        if (!c.playable) EXPECT_TRUE(ReadBytes(path).empty());
        // The path is reused for each case; a recording left by a playable format could make a
        // later refused one look as if it had written something.
        std::remove(path.c_str());
    }
}

TEST(NullDevice, PacesByTheClockAndCompletesInOrder) {
    NullDevice dev;
    Completions done;
    ASSERT_EQ(dev.Open({1, 8000, 16}, done.Callback()), DeviceOpenResult::Ok);
    // At 2 bytes a frame these are 2400, 160 and 160 frames, which gives the final count of 2720.
    Bytes a(4800, 0), b(320, 0), c(320, 0);   // 300 ms, then 20 ms twice
    WaveHeader ha = Header(a), hb = Header(b), hc = Header(c);
    const auto start = std::chrono::steady_clock::now();
    dev.Write(&ha);
    dev.Write(&hb);
    dev.Write(&hc);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const uint64_t mid = dev.PlayedFrames();
    // After about 120 ms some 960 frames are due. The bounds only require that playing has begun
    // and the first buffer is not finished, so a slow machine has room.
    EXPECT_GT(mid, 0u);
    EXPECT_LT(mid, 2400u);
    ASSERT_TRUE(WaitUntil([&] { return done.Count() == 3; }));
    // Count() takes this same non-recursive mutex, so it must not be called from here on.
    std::lock_guard<std::mutex> g(done.m);
    EXPECT_EQ(done.order, (std::vector<WaveHeader*>{&ha, &hb, &hc}));
    // Loose: a 300 ms buffer does not finish long before its time.
    EXPECT_GE(done.at[0] - start, std::chrono::milliseconds(250));
    EXPECT_EQ(dev.PlayedFrames(), 2720u);
}

TEST(NullDevice, PauseHoldsAndResetReturnsEverythingAndStaysPaused) {
    NullDevice dev;
    Completions done;
    ASSERT_EQ(dev.Open({2, 44100, 16}, done.Callback()), DeviceOpenResult::Ok);
    dev.Pause();
    Bytes a(17640, 0), b(17640, 0);   // 100 ms each
    WaveHeader ha = Header(a), hb = Header(b);
    dev.Write(&ha);
    dev.Write(&hb);
    // Longer than both buffers together (200 ms), so an ignored pause would show up as
    // completions.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(done.Count(), 0u);
    EXPECT_EQ(dev.PlayedFrames(), 0u);

    dev.Restart();
    // The second buffer may also finish before Reset runs. Either way the total must be 2 once
    // Reset returns, because it hands back whatever is still queued.
    ASSERT_TRUE(WaitUntil([&] { return done.Count() >= 1; }));
    dev.Reset();
    EXPECT_EQ(done.Count(), 2u);   // before Reset returned
    EXPECT_EQ(dev.PlayedFrames(), 0u);

    // 1764 bytes at 4 bytes a frame are 441 frames, or 10 ms, so the 100 ms sleep would easily
    // expose a device that kept running. The final 441 also shows that counting restarts from zero
    // after Reset.
    Bytes c(1764, 0);
    WaveHeader hc = Header(c);
    dev.Write(&hc);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(done.Count(), 2u);   // paused after the reset
    dev.Restart();
    ASSERT_TRUE(WaitUntil([&] { return done.Count() == 3; }));
    EXPECT_EQ(dev.PlayedFrames(), 441u);
    dev.Close();
}

TEST(WavFileDevice, FastWritesExactlyWhatItIsGiven) {
    const std::string path = UniqueTempPath("exact.wav");
    WavFileDevice dev(path, true);
    Completions done;
    ASSERT_EQ(dev.Open({2, 22050, 16}, done.Callback()), DeviceOpenResult::Ok);
    std::vector<Bytes> parts;
    Bytes expected;
    for (int i = 0; i < 5; ++i) {
        // Sizes stay multiples of 4, the bytes in a stereo 16-bit frame, so no part ends
        // mid-frame. The total is 20040 bytes, or 5010 frames. The pattern is shifted by i, so
        // swapped or lost parts change the data.
        Bytes p(4000 + 4 * i);
        for (size_t j = 0; j < p.size(); ++j) p[j] = static_cast<uint8_t>(j * 7 + i);
        expected.insert(expected.end(), p.begin(), p.end());
        parts.push_back(std::move(p));
    }
    std::vector<WaveHeader> headers;
    for (Bytes& p : parts) headers.push_back(Header(p));
    // Writing starts only once the vector is complete: a push_back could reallocate it and leave
    // the device holding dangling header pointers.
    for (WaveHeader& h : headers) dev.Write(&h);
    ASSERT_TRUE(WaitUntil([&] { return done.Count() == 5; }));
    EXPECT_EQ(dev.PlayedFrames(), expected.size() / 4);
    dev.Close();
    const WavFile w = ParseWav(ReadBytes(path));
    ASSERT_TRUE(w.ok);
    EXPECT_TRUE(w.riffSizeMatches);
    EXPECT_EQ(w.tag, 1);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, 22050);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.blockAlign, 4);
    EXPECT_EQ(w.data, expected);
}

TEST(WavFileDevice, SameFormatAppendsAndAnotherFormatStartsTheNextFile) {
    const std::string path = UniqueTempPath("tracks.wav");
    Completions done;
    Bytes one(1000, 11), two(600, 22), three(300, 33), four(200, 44);
    // A failed ASSERT leaves only this lambda, not the whole test, so the later tracks still play.
    auto play = [&](const PcmFormat& f, Bytes& data) {
        WavFileDevice dev(path, true);   // a new device per track, as WaveOutput makes them
        ASSERT_EQ(dev.Open(f, done.Callback()), DeviceOpenResult::Ok);
        WaveHeader h = Header(data);
        // Completions is shared by all the tracks, so the wait is for one more than the count so
        // far.
        const size_t before = done.Count();
        dev.Write(&h);
        ASSERT_TRUE(WaitUntil([&] { return done.Count() == before + 1; }));
        dev.Close();
        // Valid after every close.
        EXPECT_TRUE(ParseWav(ReadBytes(dev.CurrentPath())).riffSizeMatches);
    };
    play({1, 8000, 16}, one);
    play({1, 8000, 16}, two);
    // Both formats use 2 bytes a frame and 16000 bytes a second, so the change shows only in the
    // channels and bits.
    play({2, 8000, 8}, three);
    play({2, 8000, 8}, four);
    play({1, 8000, 16}, one);

    WavFile first = ParseWav(ReadBytes(path));
    ASSERT_TRUE(first.ok);
    Bytes joined = one;
    joined.insert(joined.end(), two.begin(), two.end());
    EXPECT_EQ(first.data, joined);
    // The number is appended to the full path, extension included.
    WavFile second = ParseWav(ReadBytes(path + ".2.wav"));
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.channels, 2);
    EXPECT_EQ(second.bits, 8);
    Bytes joined2 = three;
    joined2.insert(joined2.end(), four.begin(), four.end());
    EXPECT_EQ(second.data, joined2);
    // Back to the first format: a third file (the first is never reopened).
    WavFile third = ParseWav(ReadBytes(path + ".3.wav"));
    ASSERT_TRUE(third.ok);
    EXPECT_EQ(third.data, one);
}

TEST(WavFileDevice, VolumeScalesTheRecordingButNotTheCallersBuffer) {
    const std::string path = UniqueTempPath("volume.wav");
    WavFileDevice dev(path, true);
    Completions done;
    ASSERT_EQ(dev.Open({2, 8000, 16}, done.Callback()), DeviceOpenResult::Ok);
    // The low 16 bits scale the left channel and the high 16 bits the right: 0x8000 turns 20000
    // into 10000, and 0x4000 turns it into 5000.
    dev.SetVolume(0x40008000u);   // left half, right a quarter
    Bytes data = Pcm16({20000, 20000, -20000, -20000});
    const Bytes original = data;
    WaveHeader h = Header(data);
    dev.Write(&h);
    ASSERT_TRUE(WaitUntil([&] { return done.Count() == 1; }));
    dev.Close();
    EXPECT_EQ(data, original);
    const WavFile w = ParseWav(ReadBytes(path));
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.data, Pcm16({10000, 5000, -10000, -5000}));
}

TEST(WavFileDevice, PacedRecordsGapsAsSilenceBetweenBuffers) {
    const std::string path = UniqueTempPath("paced.wav");
    WavFileDevice dev(path, false);
    Completions done;
    ASSERT_EQ(dev.Open({1, 8000, 8}, done.Callback()), DeviceOpenResult::Ok);
    // The fill values differ from each other and from 128, so each stretch of the recording can be
    // told apart.
    Bytes a(400, 200), b(400, 50);   // 50 ms each
    WaveHeader ha = Header(a), hb = Header(b);
    dev.Write(&ha);
    ASSERT_TRUE(WaitUntil([&] { return done.Count() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));   // ran dry for a while
    dev.Write(&hb);
    ASSERT_TRUE(WaitUntil([&] { return done.Count() == 2; }));
    dev.Close();
    const WavFile w = ParseWav(ReadBytes(path));
    ASSERT_TRUE(w.ok);
    // An ASSERT, because the iterator offsets below are valid only when at least 800 bytes are
    // present.
    ASSERT_GE(w.data.size(), 800u + 400u);   // at least ~100 ms of gap
    EXPECT_TRUE(std::all_of(w.data.begin(), w.data.begin() + 400, [](uint8_t v) { return v == 200; }));
    // Unsigned 8-bit samples are centred on 128, so silence is 128 and not 0.
    EXPECT_TRUE(std::all_of(w.data.begin() + 400, w.data.end() - 400, [](uint8_t v) { return v == 128; }));
    EXPECT_TRUE(std::all_of(w.data.end() - 400, w.data.end(), [](uint8_t v) { return v == 50; }));
}

}  // namespace
}  // namespace tl::test
