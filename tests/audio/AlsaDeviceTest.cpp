// The ALSA device's own code, run against ALSA's "null" PCM (no sound card needed). That PCM
// takes writes at once and reports no delay, so these tests check the device's logic, not timing.
#include "platform/AlsaDevice.h"

#include <gtest/gtest.h>

#include <future>

#include "engine/WaveOutput.h"
#include "tests/audio/AudioTestSupport.h"

namespace tl::test {
namespace {

struct Done {
    std::mutex m;
    std::vector<WaveHeader*> order;
    AudioDevice::Completion Callback() {
        return [this](WaveHeader* h) {
            std::lock_guard<std::mutex> g(m);
            order.push_back(h);
        };
    }
    size_t Count() {
        std::lock_guard<std::mutex> g(m);
        return order.size();
    }
};

TEST(AlsaDevice, ProbeTellsAPresentPcmFromAMissingOne) {
    EXPECT_EQ(AlsaDevice::Probe("null"), DeviceOpenResult::Ok);
    EXPECT_EQ(AlsaDevice::Probe("no_such_pcm_for_tunelume"), DeviceOpenResult::Error);
    AlsaDevice missing("no_such_pcm_for_tunelume");
    Done done;
    EXPECT_EQ(missing.Open({2, 44100, 16}, done.Callback()), DeviceOpenResult::Error);
    EXPECT_EQ(missing.PlayedFrames(), 0u);
    missing.Close();
}

TEST(AlsaDevice, PcmNameComesFromTheEnvironment) {
    setenv("TUNELUME_ALSA_PCM", "null", 1);
    EXPECT_EQ(AlsaDevice::DefaultPcmName(), "null");
    unsetenv("TUNELUME_ALSA_PCM");
    EXPECT_EQ(AlsaDevice::DefaultPcmName(), "default");
}

TEST(AlsaDevice, WritesPausesResetsAndCloses) {
    AlsaDevice dev("null");
    Done done;
    ASSERT_EQ(dev.Open({2, 44100, 16}, done.Callback()), DeviceOpenResult::Ok);
    dev.SetVolume(0x80008000u);   // through the volume copy
    std::vector<Bytes> data(6, Bytes(16384, 1));
    std::vector<WaveHeader> h(6);
    for (size_t i = 0; i < h.size(); ++i) {
        h[i].data = data[i].data();
        h[i].bufferLength = h[i].bytesRecorded = 16384;
    }
    dev.Write(&h[0]);
    dev.Write(&h[1]);
    ASSERT_TRUE(WaitUntil([&] { return done.Count() == 2; }));
    EXPECT_EQ(dev.PlayedFrames(), 8192u);
    EXPECT_EQ(data[0], Bytes(16384, 1));   // the caller's samples are untouched by the volume

    // Paused (also before anything would start): writes are held back.
    dev.Pause();
    dev.Write(&h[2]);
    dev.Write(&h[3]);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(done.Count(), 2u);
    dev.Restart();
    ASSERT_TRUE(WaitUntil([&] { return done.Count() == 4; }));
    EXPECT_EQ(dev.PlayedFrames(), 16384u);

    // Reset returns whatever is queued before it returns, counts from zero and stays paused.
    dev.Pause();
    dev.Write(&h[4]);
    dev.Reset();
    EXPECT_EQ(done.Count(), 5u);
    EXPECT_EQ(dev.PlayedFrames(), 0u);
    dev.Write(&h[5]);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(done.Count(), 5u);
    dev.Restart();
    ASSERT_TRUE(WaitUntil([&] { return done.Count() == 6; }));
    EXPECT_EQ(dev.PlayedFrames(), 4096u);
    {
        std::lock_guard<std::mutex> g(done.m);
        const std::vector<WaveHeader*> want = {&h[0], &h[1], &h[2], &h[3], &h[4], &h[5]};
        EXPECT_EQ(done.order, want);
    }
    dev.Close();
    dev.Close();

    // Opens again, in 8-bit mono this time.
    ASSERT_EQ(dev.Open({1, 8000, 8}, done.Callback()), DeviceOpenResult::Ok);
    Bytes small(100, 128);
    WaveHeader hs;
    hs.data = small.data();
    hs.bufferLength = hs.bytesRecorded = 100;
    dev.Write(&hs);
    ASSERT_TRUE(WaitUntil([&] { return done.Count() == 7; }));
    dev.Close();
}

// A sound card that wakes from a system suspend slowly answers "try again" to the resume. The
// device waits for it on its feeder thread without its state lock, so the position, Pause,
// Write and Close still answer at once meanwhile, and playback goes on once it has woken.
TEST(AlsaDevice, SlowResumeAfterASuspendHoldsNothingUp) {
    for (const bool closeWhileSuspended : {false, true}) {
        Done done;
        AlsaDevice dev("null");
        std::atomic<bool> suspended{true};
        std::atomic<int> resumeCalls{0};
        dev.SetSuspendHooksForTest({
            [&](snd_pcm_t* p) { return suspended ? SND_PCM_STATE_SUSPENDED : snd_pcm_state(p); },
            [&](snd_pcm_t*) {
                ++resumeCalls;
                return suspended ? -EAGAIN : 0;
            },
        });
        ASSERT_EQ(dev.Open({2, 44100, 16}, done.Callback()), DeviceOpenResult::Ok);
        std::vector<Bytes> data(2, Bytes(4096, 3));
        std::vector<WaveHeader> h(2);
        for (size_t i = 0; i < h.size(); ++i) {
            h[i].data = data[i].data();
            h[i].bufferLength = h[i].bytesRecorded = 4096;
        }
        dev.Write(&h[0]);
        ASSERT_TRUE(WaitUntil([&] { return resumeCalls >= 3; })) << "the feeder keeps trying";
        auto calls = std::async(std::launch::async, [&] {
            (void)dev.PlayedFrames();
            dev.Pause();
            dev.Restart();
            dev.Write(&h[1]);
            if (closeWhileSuspended) dev.Close();
            return true;
        });
        const bool answered = calls.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        EXPECT_TRUE(answered) << (closeWhileSuspended ? "with Close" : "without Close");
        if (closeWhileSuspended) {
            suspended = false;   // lets a blocked device go, should the check above have failed
            calls.get();
            EXPECT_EQ(done.Count(), 2u);   // Close hands both back
            continue;
        }
        EXPECT_EQ(done.Count(), 0u);   // nothing played while asleep
        suspended = false;
        calls.get();
        ASSERT_TRUE(WaitUntil([&] { return done.Count() == 2; }));
        dev.Close();
    }
}

TEST(AlsaDevice, CloseReturnsBuffersStillQueued) {
    AlsaDevice dev("null");
    Done done;
    ASSERT_EQ(dev.Open({2, 48000, 16}, done.Callback()), DeviceOpenResult::Ok);
    dev.Pause();
    Bytes data(4096, 0);
    WaveHeader h;
    h.data = data.data();
    h.bufferLength = h.bytesRecorded = 4096;
    dev.Write(&h);
    dev.Close();
    EXPECT_EQ(done.Count(), 1u);
}

TEST(AlsaDevice, DrivesWaveOutputInBothModes) {
    for (bool alwaysOpen : {false, true}) {
        SCOPED_TRACE(alwaysOpen ? "always open" : "normal");
        WaveOutput out([] { return std::make_unique<AlsaDevice>("null"); });
        ASSERT_TRUE(out.SetParams(100, alwaysOpen, false));
        ASSERT_TRUE(out.Open(2, 44100, 16));
        out.Pause();
        for (int i = 0; i < 3; ++i) {
            WaveHeader* h = out.GetFreeBuffer();
            ASSERT_NE(h, nullptr);
            std::memset(h->data, 0, h->bufferLength);
            h->bytesRecorded = h->bufferLength;
            out.Queue(h);
            if (i == 1) out.Resume();
        }
        ASSERT_TRUE(WaitUntil([&] { return out.IsDrained(); }));
        EXPECT_EQ(out.PlayedSamples(), 3u * 4096u);
        out.Reset();
        EXPECT_EQ(out.PlayedSamples(), 0u);
        out.Close();
    }
}

}  // namespace
}  // namespace tl::test
