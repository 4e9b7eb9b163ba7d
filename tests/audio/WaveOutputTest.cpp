/*
 * Exercises WaveOutput and its ring of wave buffers against devices the tests can steer or
 * inspect. Data goes in through GetFreeBuffer, a copy and Queue, and its effect is read back from
 * completions, sample counters, a recorded byte vector or a WAV file. In normal mode the device
 * holds the ring's buffers; in always-open mode a thread copies ring data into separate device
 * buffers and pads with silence. SetParams has to come before Open, and Reset leaves playback
 * paused until Resume. The state shared with a device outlives it, so tests can still read it
 * after Close.
 */
#include "engine/WaveOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "platform/WavFileDevice.h"
#include "tests/audio/AudioTestSupport.h"

namespace tl::test {
namespace {

// The factory builds a new device on each call, but all of them share `s`. That lets a test steer
// a device it never holds itself, and lets counters such as `opens` add up across a reopen.
WaveOutput::DeviceFactory Holding(std::shared_ptr<HoldingDevice::Shared> s) {
    return [s] { return std::make_unique<HoldingDevice>(s); };
}

// The path is captured by value, so the factory stays valid after the caller's string is gone.
WaveOutput::DeviceFactory FastWav(const std::string& path) {
    return [path] { return std::make_unique<WavFileDevice>(path, true); };
}

// Fills the next free buffer with `bytes` of `data` and queues it.
void QueueBytes(WaveOutput& out, const uint8_t* data, uint32_t bytes) {
    // GetFreeBuffer waits while every buffer is queued, so a caller must leave room in the ring or
    // use a device that completes buffers by itself.
    WaveHeader* h = out.GetFreeBuffer();
    // A failed ASSERT returns from this helper only; the test that called it carries on.
    ASSERT_NE(h, nullptr);
    ASSERT_LE(bytes, h->bufferLength);
    std::memcpy(h->data, data, bytes);
    h->bytesRecorded = bytes;
    out.Queue(h);
}

// Queues a whole stream, buffer by buffer.
void QueueAll(WaveOutput& out, const Bytes& stream) {
    const uint32_t size = out.BufferSize();
    // Only the last piece can be shorter than a buffer: 20000 bytes with 16384-byte buffers go out
    // as 16384 and 3616. An empty stream queues nothing.
    for (size_t pos = 0; pos < stream.size(); pos += size) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(size, stream.size() - pos));
        QueueBytes(out, stream.data() + pos, n);
    }
}

TEST(WaveOutputSizing, RingAndBufferFollowRateChannelsBitsAndLength) {
    struct Case { int ch, rate, bits, ms; uint32_t size; int count; };
    // The buffer size depends on the format alone, while the length in milliseconds only changes
    // the count. Both divisions truncate: 48 kHz stereo 16-bit for 5000 ms gives 192000 * 5000 /
    // 16384 = 58593, / 1000 = 58, + 1 = 59.
    const Case cases[] = {
        {2, 44100, 16, 500, 16384, 6},   // 176400 * 500 / 16384 = 5383, / 1000 = 5, + 1
        {1, 8000, 8, 20, 1024, 2},       // 156 / 1000 = 0, + 1, at least 2
        {1, 11025, 8, 500, 1024, 6},
        {1, 8000, 8, 500, 1024, 4},
        {1, 22050, 16, 500, 4096, 6},
        {2, 48000, 16, 5000, 16384, 59},
        {2, 44100, 16, 10, 16384, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ch << "ch " << c.rate << "Hz " << c.bits << "bit " << c.ms << "ms");
        EXPECT_EQ(WaveOutput::BufferSizeFor(c.ch, c.rate, c.bits), c.size);
        EXPECT_EQ(WaveOutput::RingCountFor(c.ch, c.rate, c.bits, c.ms), c.count);
    }
}

TEST(WaveOutputRing, OpenBuildsTheRingAndReportsItsUse) {
    auto s = std::make_shared<HoldingDevice::Shared>();
    WaveOutput out(Holding(s));
    // Starting at 1 proves that the call writes zeros for a closed output rather than leaving the
    // arguments alone.
    uint32_t total = 1, used = 1;
    out.GetBufferInfo(total, used);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(used, 0u);

    ASSERT_TRUE(out.Open(2, 44100, 16));
    EXPECT_EQ(out.RingCount(), 6);
    EXPECT_EQ(out.BufferSize(), 16384u);
    std::vector<uint8_t> data(1000, 1);
    // Use is reported in whole buffers, so 1000 bytes count as 16384 used. The sample count goes
    // by the real data: 1000 bytes / 4 bytes per stereo 16-bit frame = 250.
    QueueBytes(out, data.data(), 1000);
    out.GetBufferInfo(total, used);
    EXPECT_EQ(total, 6u * 16384u);
    EXPECT_EQ(used, 16384u);
    EXPECT_EQ(out.QueuedSamples(), 250u);

    // The same format keeps device and ring; another rate rebuilds both.
    ASSERT_TRUE(out.Open(2, 44100, 16));
    // Still one open, and the queued buffer is still there: a repeated Open with the same format
    // must not interrupt what is playing.
    EXPECT_EQ(s->opens, 1);
    EXPECT_EQ(out.QueuedCount(), 1);
    ASSERT_TRUE(out.Open(1, 8000, 8));
    EXPECT_EQ(s->opens, 2);
    EXPECT_EQ(out.RingCount(), 4);   // 8000 * 500 / 1024 = 3906, / 1000 = 3, + 1
    EXPECT_EQ(out.BufferSize(), 1024u);
    // A rebuild drops what was queued, because the old data has the wrong format for the new ring.
    EXPECT_EQ(out.QueuedCount(), 0);
    out.Close();
    out.GetBufferInfo(total, used);
    EXPECT_EQ(total, 0u);
    EXPECT_FALSE(out.IsOpen());
}

TEST(WaveOutputRing, SmallRingAtEightKilohertz) {
    auto s = std::make_shared<HoldingDevice::Shared>();
    WaveOutput out(Holding(s));
    // 20 ms at 8000 bytes per second is less than one 1024-byte buffer, so the minimum of two
    // decides the count.
    ASSERT_TRUE(out.SetParams(20, false, false));
    ASSERT_TRUE(out.Open(1, 8000, 8));
    EXPECT_EQ(out.RingCount(), 2);
    EXPECT_EQ(out.BufferSize(), 1024u);
}

TEST(WaveOutputRing, SetParamsRefusedWhileOpenOrTooShort) {
    auto s = std::make_shared<HoldingDevice::Shared>();
    WaveOutput out(Holding(s));
    // Ten milliseconds is the shortest accepted length; 9 is refused and 10 taken.
    EXPECT_FALSE(out.SetParams(9, false, false));
    EXPECT_TRUE(out.SetParams(10, false, true));
    ASSERT_TRUE(out.Open(2, 44100, 16));
    EXPECT_FALSE(out.SetParams(500, false, false));
    int ms = 0;
    bool always = true, fade = false;
    out.GetParams(ms, always, fade);
    // The values are those of the accepted call, so a refused SetParams must leave all three
    // settings as they were.
    EXPECT_EQ(ms, 10);
    EXPECT_FALSE(always);
    EXPECT_TRUE(fade);
    out.Close();
    EXPECT_TRUE(out.SetParams(500, true, false));
}

TEST(WaveOutputRing, ZeroByteQueueHandsOutTheSameBuffer) {
    auto s = std::make_shared<HoldingDevice::Shared>();
    WaveOutput out(Holding(s));
    ASSERT_TRUE(out.Open(2, 44100, 16));
    WaveHeader* first = out.GetFreeBuffer();
    // Zero bytes is how a caller gives a buffer back unused. Nothing reaches the device and the
    // ring does not advance, so the next request returns the same header.
    first->bytesRecorded = 0;
    out.Queue(first);
    EXPECT_EQ(out.GetFreeBuffer(), first);
    EXPECT_EQ(out.QueuedCount(), 0);
    EXPECT_EQ(HoldingDevice::Held(*s), 0u);
    // With four bytes, one stereo frame, the same header is really queued and the ring moves on to
    // the next one.
    first->bytesRecorded = 4;
    out.Queue(first);
    EXPECT_NE(out.GetFreeBuffer(), first);
}

TEST(WaveOutputRing, FullRingBlocksUntilACompletionAndResetReleasesIt) {
    auto s = std::make_shared<HoldingDevice::Shared>();
    WaveOutput out(Holding(s));
    ASSERT_TRUE(out.SetParams(20, false, false));
    ASSERT_TRUE(out.Open(1, 8000, 8));   // two buffers
    std::vector<uint8_t> data(1024, 200);
    QueueBytes(out, data.data(), 1024);
    QueueBytes(out, data.data(), 1024);
    EXPECT_TRUE(out.AllQueued());

    // The lambda refers to `out` on another thread. A future from std::async joins in its
    // destructor, and `waiter` is declared after `out`, so the task cannot outlive the object it
    // uses.
    auto waiter = std::async(std::launch::async, [&] { return out.GetFreeBuffer(); });
    // The timeout is the expected result here: it shows the call is really waiting, since both
    // buffers are with the device.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    ASSERT_TRUE(HoldingDevice::CompleteOne(*s));
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    WaveHeader* freed = waiter.get();
    ASSERT_NE(freed, nullptr);
    // One of the two buffers was completed, and obtaining the free one does not count it as
    // queued; only Queue does that.
    EXPECT_EQ(out.QueuedCount(), 1);
    QueueBytes(out, data.data(), 1024);
    EXPECT_TRUE(out.AllQueued());

    auto waiter2 = std::async(std::launch::async, [&] { return out.GetFreeBuffer(); });
    EXPECT_EQ(waiter2.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // Reset has to wake a waiting producer with a usable buffer, because the output stays open and
    // decoding goes on after a seek. Close wakes it with null instead.
    out.Reset();
    ASSERT_EQ(waiter2.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_NE(waiter2.get(), nullptr);
    EXPECT_EQ(out.QueuedCount(), 0);
    EXPECT_EQ(HoldingDevice::Held(*s), 0u);
    EXPECT_EQ(out.QueuedSamples(), 0u);
    // Reset leaves the device paused until the engine resumes it.
    std::lock_guard<std::mutex> g(s->m);
    EXPECT_TRUE(s->paused);
}

TEST(WaveOutputRing, CloseWakesAWaitingDecodeThread) {
    auto s = std::make_shared<HoldingDevice::Shared>();
    WaveOutput out(Holding(s));
    ASSERT_TRUE(out.SetParams(20, false, false));
    ASSERT_TRUE(out.Open(1, 8000, 8));
    std::vector<uint8_t> data(1024, 128);
    QueueBytes(out, data.data(), 1024);
    QueueBytes(out, data.data(), 1024);
    auto waiter = std::async(std::launch::async, [&] { return out.GetFreeBuffer(); });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Null is the signal for the decode thread to stop: the ring is gone, so there is no buffer to
    // hand out. The waiting call must return and not sleep on.
    out.Close();
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(waiter.get(), nullptr);
}

TEST(WaveOutputOpen, BusyDeviceIsTriedTenTimes) {
    auto s = std::make_shared<HoldingDevice::Shared>();
    // Three busy answers and then a success make four opens.
    s->busyAnswers = 3;
    WaveOutput out(Holding(s));
    EXPECT_TRUE(out.Open(2, 44100, 16));
    EXPECT_EQ(s->opens, 4);
    out.Close();

    // The counter is shared across devices, so it is cleared before the second run. With 1000 busy
    // answers the attempts run out long before the answers do.
    s->opens = 0;
    s->busyAnswers = 1000;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(out.Open(2, 44100, 16));
    EXPECT_EQ(s->opens, 10);
    // Nine sleeps of 100 ms between ten attempts.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(850));
    EXPECT_FALSE(out.IsOpen());
    uint32_t total = 1, used = 1;
    out.GetBufferInfo(total, used);
    EXPECT_EQ(total, 0u);
}

TEST(WaveOutputOpen, FailuresLeaveItClosed) {
    auto s = std::make_shared<HoldingDevice::Shared>();
    s->failOpen = true;
    WaveOutput out(Holding(s));
    EXPECT_FALSE(out.Open(2, 44100, 16));
    EXPECT_EQ(s->opens, 1);   // only "busy" is retried
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(out.GetFreeBuffer(), nullptr);

    // A factory may return no device at all; Open has to report that as a failure and not use the
    // null pointer.
    WaveOutput none([] { return std::unique_ptr<AudioDevice>(); });
    EXPECT_FALSE(none.Open(2, 44100, 16));
    EXPECT_FALSE(out.Open(2, 44100, 24));   // the device takes 8 or 16 bits only
    EXPECT_FALSE(out.Open(0, 44100, 16));
}

TEST(WaveOutputOpen, NoUsableDeviceForTheChoiceFailsTheOpen) {
    // Without a factory the environment's choice decides; a folder that takes no files has none.
    setenv("TUNELUME_AUDIO", "wav:/nonexistent-folder-for-tunelume/out.wav,fast", 1);
    WaveOutput out({});
    EXPECT_FALSE(out.Open(2, 44100, 16));
    // The same object now opens successfully, so the choice is read at Open and not fixed at
    // construction, and an earlier failure does not stop a later attempt.
    setenv("TUNELUME_AUDIO", "null", 1);
    EXPECT_TRUE(out.Open(2, 44100, 16));
    out.Close();
}

TEST(WaveOutputLevels, MeasuredOnCompletionWhenMeteringIsOn) {
    auto s = std::make_shared<HoldingDevice::Shared>();
    WaveOutput out(Holding(s));
    ASSERT_TRUE(out.Open(2, 44100, 16));
    // 4096 stereo frames of 4 bytes make 16384 bytes, exactly one buffer at this format.
    std::vector<int16_t> full(4096 * 2);
    // Even indexes are the left channel at full scale and odd ones the right at half, so swapped
    // channels would show up as 50 and 100.
    for (size_t i = 0; i < full.size(); ++i) full[i] = i % 2 ? 16384 : 32767;
    const Bytes bytes = Pcm16(full);
    WaveHeader* h = out.GetFreeBuffer();
    std::memcpy(h->data, bytes.data(), bytes.size());
    h->bytesRecorded = h->bufferLength = static_cast<uint32_t>(bytes.size());
    out.Queue(h);
    // The levels are read straight after this call with no waiting, so the test relies on the
    // completion being handled before CompleteOne returns.
    HoldingDevice::CompleteOne(*s);
    int l = -1, r = -1;
    out.GetLevels(l, r);
    EXPECT_EQ(l, 0);   // metering is off
    EXPECT_EQ(r, 0);

    // Metering can be switched on while open, and only buffers completed from then on are
    // measured. The earlier buffer held the same samples and still left both levels at 0.
    out.SetLevelMetering(true);
    h = out.GetFreeBuffer();
    std::memcpy(h->data, bytes.data(), bytes.size());
    h->bytesRecorded = h->bufferLength = static_cast<uint32_t>(bytes.size());
    out.Queue(h);
    HoldingDevice::CompleteOne(*s);
    out.GetLevels(l, r);
    EXPECT_EQ(l, 100);
    EXPECT_EQ(r, 50);
    // Reset clears the meters too, so a stopped or repositioned output does not go on showing its
    // last peak.
    out.Reset();
    out.GetLevels(l, r);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 0);
}

// Only the positive side counts towards a peak, so all-negative data gives 0. For 8-bit the
// midpoint 128 is zero: 191 is 63 above it, and 63 * 100 / 127 truncates to 49. Mono reports its
// one peak on both sides.
TEST(WaveOutputLevels, PeaksPerChannel) {
    struct Case { const char* what; Bytes data; int channels, bits, left, right; };
    const std::vector<Case> cases = {
        {"16-bit full scale stereo", Pcm16({32767, 32767, -5, 32767}), 2, 16, 100, 100},
        {"16-bit full scale mono", Pcm16({0, 32767, -32768}), 1, 16, 100, 100},
        {"16-bit all negative", Pcm16({-1, -32768, -200, -3}), 2, 16, 0, 0},
        {"16-bit half", Pcm16({16384, 0}), 2, 16, 50, 0},
        {"8-bit full scale stereo", Bytes{255, 128, 128, 255}, 2, 8, 100, 100},
        {"8-bit mono", Bytes{128, 191, 10}, 1, 8, 49, 49},
        {"8-bit all below the midpoint", Bytes{0, 127, 5, 100}, 2, 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int l = -1, r = -1;
        WaveOutput::MeasureLevels(c.data.data(), static_cast<uint32_t>(c.data.size()), c.channels, c.bits, l, r);
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(r, c.right);
    }
}

TEST(WaveOutputSamples, ApplyGainScalesAndClamps) {
    Bytes s16 = Pcm16({1000, -1000, 30000, -30000});
    // Gain is a fixed-point factor with 256 as unity, so 512 doubles. 30000 would become 60000 and
    // is clamped to 32767 instead of wrapping to a negative value.
    WaveOutput::ApplyGain(s16.data(), static_cast<uint32_t>(s16.size()), 16, 512);
    EXPECT_EQ(Sample16(s16, 0), 2000);
    EXPECT_EQ(Sample16(s16, 1), -2000);
    EXPECT_EQ(Sample16(s16, 2), 32767);
    EXPECT_EQ(Sample16(s16, 3), -32768);
    Bytes same = Pcm16({123, -456});
    const Bytes before = same;
    WaveOutput::ApplyGain(same.data(), static_cast<uint32_t>(same.size()), 16, 256);
    EXPECT_EQ(same, before);
    Bytes s8 = {128, 138, 118, 250, 5};
    // 8-bit samples are scaled around 128 and rounded down: 250 is 122 above, halved to 61, giving
    // 189; 5 is 123 below, and -61.5 rounds down to -62, giving 66.
    WaveOutput::ApplyGain(s8.data(), static_cast<uint32_t>(s8.size()), 8, 128);
    EXPECT_EQ(s8, (Bytes{128, 133, 123, 189, 66}));
    Bytes loud = {250, 5};
    // At four times the level, 122 becomes 488 and -123 becomes -492, both outside a byte, so the
    // results stop at 255 and 0.
    WaveOutput::ApplyGain(loud.data(), 2, 8, 1024);
    EXPECT_EQ(loud, (Bytes{255, 0}));
}

TEST(WaveOutputSamples, SilentBytesCountsWholeQuietFrames) {
    const Bytes s16 = Pcm16({16, -16, 0, 3, 17, 0, -16, 16, 0, 0});   // stereo: 5 frames
    // The first argument picks the end to count from: false for the start, true for the back. A
    // 16-bit sample is quiet up to 16 either way, so the 17 in the third frame stops both walks
    // after two frames of 4 bytes.
    EXPECT_EQ(WaveOutput::SilentBytes(false, s16.data(), 20, 2, 16), 8u);
    EXPECT_EQ(WaveOutput::SilentBytes(true, s16.data(), 20, 2, 16), 8u);
    // Read as mono, the same data gives four quiet samples before the 17, again 8 bytes.
    EXPECT_EQ(WaveOutput::SilentBytes(false, s16.data(), 20, 1, 16), 8u);
    const Bytes quiet = Pcm16({5, -5, 0, 16});
    EXPECT_EQ(WaveOutput::SilentBytes(true, quiet.data(), 8, 2, 16), 8u);
    const Bytes s8 = {128, 128, 129, 128, 128, 128};
    // For 8-bit, 129 already counts as sound. It sits at index 2, leaving two quiet bytes before
    // it and three after it.
    EXPECT_EQ(WaveOutput::SilentBytes(false, s8.data(), 6, 1, 8), 2u);
    EXPECT_EQ(WaveOutput::SilentBytes(true, s8.data(), 6, 1, 8), 3u);
    EXPECT_EQ(WaveOutput::SilentBytes(false, s8.data(), 6, 2, 8), 2u);
    EXPECT_EQ(WaveOutput::SilentBytes(false, s8.data(), 5, 2, 8), 2u);   // a half frame is not walked
}

// --- the fade, through what the device actually receives

struct FadeCase {
    const char* what;
    int channels, rate, bits;
    int step, fullAfter;
};

// Expected sample after k frames of fade on a constant input.
int Faded(int v, int bits, int64_t gain) {
    // The product is formed in 64 bits before the shift, since a 16-bit sample times a gain near
    // 65536 comes close to the limit of 32 bits.
    if (bits == 16) return static_cast<int>((v * gain) >> 16);
    // The fade works on the distance from 128, so gain 0 gives silence and not byte 0. For 255 at
    // frame 5957, step 11, the gain is 65527 and 127 * 65527 >> 16 = 126, giving 254, one short of
    // full.
    return static_cast<uint8_t>(((v - 128) * gain >> 16) + 128);
}

void CheckFade(const FadeCase& c, const Bytes& out, size_t startFrame, int v) {
    const size_t width = static_cast<size_t>(c.bits / 8);
    const size_t frame = width * static_cast<size_t>(c.channels);
    // The comparison runs 100 frames past the end of the fade, so the output must reach that far
    // or the indexing below would leave the vector.
    ASSERT_GE(out.size(), (startFrame + c.fullAfter + 100) * frame);
    for (size_t k = 0; k < static_cast<size_t>(c.fullAfter) + 100; ++k) {
        // At `fullAfter` the gain is pinned to 65536, because the step need not divide it evenly:
        // 11 * 5958 = 65538 would overshoot and amplify.
        const int64_t gain = k < static_cast<size_t>(c.fullAfter) ? static_cast<int64_t>(c.step) * k : 65536;
        const int want = k < static_cast<size_t>(c.fullAfter) ? Faded(v, c.bits, gain) : v;
        for (int ch = 0; ch < c.channels; ++ch) {
            const size_t at = (startFrame + k) * frame + ch * width;
            // `at` is a byte offset while Sample16 takes a sample index, hence the division by
            // two.
            const int got = c.bits == 16 ? Sample16(out, at / 2) : out[at];
            // Stops at the first mismatch; an offset of one frame would otherwise report thousands
            // of failures.
            if (got != want) {
                ADD_FAILURE() << "frame " << k << " channel " << ch << ": " << got << " != " << want;
                return;
            }
        }
    }
}

// Every sample has the same value, so the expected output of a frame depends only on how far the
// fade has come.
Bytes Constant(const FadeCase& c, int v, size_t frames) {
    if (c.bits == 8) return Bytes(frames * c.channels, static_cast<uint8_t>(v));
    return Pcm16(std::vector<int16_t>(frames * c.channels, static_cast<int16_t>(v)));
}

// The frame of full level follows from the step: 65536 / 2 = 32768, and 65536 / 11 = 5957.8, so
// frame 5958 is the first at full level. Both take about 0.74 s at their rates.
const FadeCase kFades[] = {
    {"44.1 kHz stereo 16-bit", 2, 44100, 16, 2, 32768},
    {"8 kHz mono 8-bit", 1, 8000, 8, 11, 5958},
    {"8 kHz mono 16-bit", 1, 8000, 16, 11, 5958},
};

TEST(WaveOutputFade, NormalModeFadesInAfterResetAndCancelStopsIt) {
    for (const FadeCase& c : kFades) {
        SCOPED_TRACE(c.what);
        const std::string path = UniqueTempPath(std::string("fade-normal-") + std::to_string(c.rate) +
                                          "-" + std::to_string(c.bits) + ".wav");
        WaveOutput out(FastWav(path));
        ASSERT_TRUE(out.SetParams(500, false, true));
        ASSERT_TRUE(out.Open(c.channels, c.rate, c.bits));
        const int v = c.bits == 16 ? 32767 : 255;
        // The 2000 extra frames give CheckFade its stretch of full level after the fade.
        const Bytes input = Constant(c, v, static_cast<size_t>(c.fullAfter) + 2000);
        QueueAll(out, input);
        // The first stream has to finish before the reset, which would drop whatever was still
        // queued and make the file shorter than the size checked below.
        ASSERT_TRUE(WaitUntil([&] { return out.IsDrained(); }));
        // A reset re-arms the fade; cancelling it (a start from 0) plays the data untouched.
        out.Reset();
        // The cancel has to come before the tail is queued, and Resume must follow because the
        // reset left the device paused.
        out.CancelFade();
        out.Resume();
        const Bytes tail = Constant(c, v, 3000);
        QueueAll(out, tail);
        ASSERT_TRUE(WaitUntil([&] { return out.IsDrained(); }));
        // The output is closed before the file is read back, so that the device has finished
        // writing it.
        out.Close();
        const WavFile w = ParseWav(ReadBytes(path));
        ASSERT_TRUE(w.ok);
        ASSERT_EQ(w.data.size(), input.size() + tail.size());
        CheckFade(c, w.data, 0, v);
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), w.data.end() - static_cast<long>(tail.size())));
    }
}

TEST(WaveOutputFade, AlwaysOpenModeFadesTheRingData) {
    const FadeCase& c = kFades[1];   // 8 kHz keeps the real-time run short
    auto rec = std::make_shared<RecordingDevice::Shared>();
    WaveOutput out([rec] { return std::make_unique<RecordingDevice>(rec); });
    // The long ring is needed because the data is queued while paused. 8000 * 2000 / 1024 / 1000 +
    // 1 = 16 buffers hold 16384 bytes, enough for the 6358 of input; the 4 buffers of a 500 ms
    // ring would fill up and block QueueAll.
    ASSERT_TRUE(out.SetParams(2000, true, true));
    ASSERT_TRUE(out.Open(c.channels, c.rate, c.bits));
    // Pausing first lets all the data gather in the ring, so the fade is not broken up by silence
    // if the test thread is slow.
    out.Pause();
    const int v = 255;
    const Bytes input = Constant(c, v, static_cast<size_t>(c.fullAfter) + 400);
    QueueAll(out, input);
    out.Resume();
    ASSERT_TRUE(WaitUntil([&] { return out.IsDrained(); }, 10000));
    out.Close();
    std::lock_guard<std::mutex> g(rec->m);
    // The device heard silence (128) until the data began on a device-buffer boundary; the faded
    // data starts at 128 too, so find the first frame above it: gain 11 * k first lifts 127 at k=47.
    size_t first = 0;
    while (first < rec->written.size() && rec->written[first] == 128) ++first;
    ASSERT_LT(first, rec->written.size());
    // Finds how many faded samples still round to 128, using the same formula as the check. Taking
    // these off `first` gives the true start: if the first raised sample is at 512 * n + 47, the
    // data began at 512 * n.
    size_t k0 = 0;
    while (Faded(v, 8, 11 * static_cast<int64_t>(k0)) == 128) ++k0;
    ASSERT_GE(first, k0);
    const size_t start = first - k0;
    EXPECT_EQ(start % 512, 0u);   // device buffers of 512 frames at 8 kHz
    CheckFade(c, rec->written, start, v);
}

// --- always-open mode

TEST(WaveOutputAlwaysOpen, PlaysSilenceWhileIdleAndPausedAndKeepsTheRingFull) {
    auto rec = std::make_shared<RecordingDevice::Shared>();
    WaveOutput out([rec] { return std::make_unique<RecordingDevice>(rec); });
    ASSERT_TRUE(out.SetParams(500, true, false));
    ASSERT_TRUE(out.Open(2, 44100, 16));
    const int ring = out.RingCount();
    ASSERT_EQ(ring, 6);
    // Idle: the device keeps getting buffers, all silent.
    auto writes = [&] { std::lock_guard<std::mutex> g(rec->m); return rec->writes; };
    ASSERT_TRUE(WaitUntil([&] { return writes() >= 12; }));
    {
        // The guard sits in its own block because `writes` locks the same mutex, and std::mutex
        // cannot be locked twice by one thread.
        std::lock_guard<std::mutex> g(rec->m);
        EXPECT_TRUE(std::all_of(rec->written.begin(), rec->written.end(), [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(rec->written.size() % 8192, 0u);   // 2048 frames of 4 bytes per device buffer
    }
    EXPECT_EQ(out.PlayedSamples(), 0u);

    // Paused: the ring fills and stays full while the device goes on with silence.
    out.Pause();
    // One ring buffer's worth: 8192 samples of 2 bytes. It starts with 1000, 0x03E8, which has no
    // zero byte, so the search for the first non-zero byte further down lands exactly on the start
    // of the data.
    std::vector<int16_t> tone(16384 / 2);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(1000 + i % 100);
    const Bytes data = Pcm16(tone);
    // Fills the ring exactly; one more request would block, as nothing is consumed while paused.
    for (int i = 0; i < ring; ++i) QueueBytes(out, data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_TRUE(out.AllQueued());
    const size_t before = writes();
    ASSERT_TRUE(WaitUntil([&] { return writes() >= before + 6; }));
    EXPECT_TRUE(out.AllQueued());
    EXPECT_EQ(out.PlayedSamples(), 0u);
    {
        std::lock_guard<std::mutex> g(rec->m);
        EXPECT_TRUE(std::all_of(rec->written.begin(), rec->written.end(), [](uint8_t b) { return b == 0; }));
    }

    // Resumed: the ring data goes out in order, then silence again.
    out.Resume();
    ASSERT_TRUE(WaitUntil([&] { return out.IsDrained(); }));
    // Six buffers of 16384 bytes hold 4096 frames each, 24576 in all. The silence played before
    // and after is not counted.
    EXPECT_EQ(out.PlayedSamples(), static_cast<uint64_t>(ring) * 4096u);
    EXPECT_EQ(out.QueuedCount(), 0);
    out.Close();
    std::lock_guard<std::mutex> g(rec->m);
    size_t first = 0;
    while (first < rec->written.size() && rec->written[first] == 0) ++first;
    // Ring data begins on a device buffer boundary of 8192 bytes, never partway through a silent
    // one.
    ASSERT_EQ(first % 8192, 0u);
    // Comparing the buffers back to back also proves that no silence was slipped in between them.
    for (int i = 0; i < ring; ++i)
        ASSERT_TRUE(std::equal(data.begin(), data.end(), rec->written.begin() + static_cast<long>(first + i * data.size())))
            << "ring buffer " << i;
}

TEST(WaveOutputAlwaysOpen, ResetDropsTheRingAndLeavesItPaused) {
    auto rec = std::make_shared<RecordingDevice::Shared>();
    WaveOutput out([rec] { return std::make_unique<RecordingDevice>(rec); });
    ASSERT_TRUE(out.SetParams(100, true, false));
    ASSERT_TRUE(out.Open(1, 8000, 8));
    out.Pause();
    const Bytes data(1024, 200);
    // At 100 ms the ring has the minimum of two buffers, so these two calls fill it. The reset has
    // to free them, or the next QueueBytes would block.
    QueueBytes(out, data.data(), 1024);
    QueueBytes(out, data.data(), 1024);
    out.Reset();
    EXPECT_EQ(out.QueuedCount(), 0);
    EXPECT_EQ(out.QueuedSamples(), 0u);
    EXPECT_TRUE(out.IsDrained());
    // Still paused: what is queued now waits.
    QueueBytes(out, data.data(), 1024);
    // A buffer of 1024 frames lasts 128 ms at 8 kHz, so 150 ms is enough for it to show in the
    // count if it were playing.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(out.PlayedSamples(), 0u);
    out.Resume();
    ASSERT_TRUE(WaitUntil([&] { return out.IsDrained(); }));
    EXPECT_EQ(out.PlayedSamples(), 1024u);
    out.Close();
    std::lock_guard<std::mutex> g(rec->m);
    // Silence for 8-bit is the midpoint, and only the one buffer after the reset was played.
    EXPECT_EQ(std::count(rec->written.begin(), rec->written.end(), 200), 1024);
    EXPECT_EQ(std::count_if(rec->written.begin(), rec->written.end(), [](uint8_t b) { return b != 200 && b != 128; }), 0);
}

// --- normal mode against a real clock

TEST(WaveOutputNormal, PlaysThroughTheNullDeviceInRealTime) {
    WaveOutput out([] { return std::make_unique<NullDevice>(); });
    ASSERT_TRUE(out.Open(1, 8000, 16));
    out.Pause();
    const Bytes data(8000, 0);   // 4000 frames: half a second
    // Without SetParams the ring comes out as for 500 ms, so it holds this half second whole and
    // queueing does not block although the output is paused.
    QueueAll(out, data);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(out.PlayedSamples(), 0u);   // paused
    EXPECT_EQ(out.QueuedSamples(), 4000u);
    const auto start = std::chrono::steady_clock::now();
    out.Resume();
    ASSERT_TRUE(WaitUntil([&] { return out.IsDrained(); }));
    // The lower bound shows that playback follows the clock; 400 ms leaves slack below the nominal
    // 500.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(out.PlayedSamples(), 4000u);
    // The completion follows the clock's count on the device's thread.
    EXPECT_TRUE(WaitUntil([&] { return out.QueuedCount() == 0; }));
}

TEST(WaveOutputNormal, VolumeIsKeptAcrossOpensAndReachesTheDevice) {
    auto s = std::make_shared<HoldingDevice::Shared>();
    WaveOutput out(Holding(s));
    // Set while closed, so the value has to be stored and handed to the device by the later Open.
    out.SetVolume(0x80004000u);
    ASSERT_TRUE(out.Open(2, 44100, 16));
    EXPECT_EQ(s->volume, 0x80004000u);
    out.Close();
    ASSERT_TRUE(out.Open(1, 8000, 8));
    EXPECT_EQ(out.GetVolume(), 0x80004000u);
}

}  // namespace
}  // namespace tl::test

namespace tl::test {
namespace {

TEST(WaveOutputAlwaysOpen, FastRecordingHoldsOnlyTheRealData) {
    // The output thread pads with silence; a fast recording leaves the padding out (and plays it
    // by the clock, so the thread does not spin), so the file is exactly what was queued.
    const std::string path = UniqueTempPath("always-open-fast.wav");
    WaveOutput out(FastWav(path));
    ASSERT_TRUE(out.SetParams(200, true, false));
    ASSERT_TRUE(out.Open(2, 22050, 16));
    std::vector<int16_t> samples(22050 * 2 / 2);   // half a second of a ramp
    // The ramp passes 32767 at i = 14256 and wraps to negative values. That does no harm, since
    // the file is compared with these same wrapped samples.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 3 - 10000);
    const Bytes input = Pcm16(samples);
    // Gives the output thread time to send silence before the data; if any were recorded, the
    // comparison at the end would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));   // idle first
    QueueAll(out, input);
    ASSERT_TRUE(WaitUntil([&] { return out.IsDrained(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));   // idle after
    out.Close();
    const WavFile w = ParseWav(ReadBytes(path));
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.data, input);
}

}  // namespace
}  // namespace tl::test

namespace tl::test {
namespace {

// Always-open mode copies ring data into device buffers well ahead of the speaker (eight device
// buffers, about 0.37 s at 44.1 kHz). The position counts what the device says it has played,
// as normal mode does, never what was merely copied.
TEST(WaveOutputAlwaysOpen, CountsSamplesWhenTheDevicePlaysThemNotWhenCopied) {
    auto s = std::make_shared<HoldingDevice::Shared>();
    WaveOutput out(Holding(s));
    ASSERT_TRUE(out.SetParams(500, true, false));
    ASSERT_TRUE(out.Open(2, 44100, 16));
    constexpr uint64_t kDev = 2048;   // frames per device buffer at 44.1 kHz
    auto held = [&] { return HoldingDevice::Held(*s); };
    // Idle: eight silent device buffers out.
    ASSERT_TRUE(WaitUntil([&] { return held() == 8; }));

    std::vector<int16_t> tone(8192);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(500 + i % 300);
    const Bytes data = Pcm16(tone);   // 4096 frames per ring buffer
    // Two ring buffers hold 8192 frames, which fill four device buffers of 2048.
    QueueBytes(out, data.data(), static_cast<uint32_t>(data.size()));
    QueueBytes(out, data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_EQ(out.PlayedSamples(), 0u);
    EXPECT_EQ(out.QueuedSamples(), 8192u);

    // The device plays four silent buffers; the thread copies all the ring data into them.
    for (uint64_t i = 1; i <= 4; ++i) {
        // The played position moves on before the completion, as with a real device, which
        // finishes a buffer only after playing it. Waiting for eight held buffers then makes sure
        // the thread has refilled the free one before the next step.
        HoldingDevice::SetPlayed(*s, i * kDev);
        ASSERT_TRUE(HoldingDevice::CompleteOne(*s));
        ASSERT_TRUE(WaitUntil([&] { return held() == 8; }));
    }
    ASSERT_TRUE(WaitUntil([&] { return out.QueuedCount() == 0; }));   // every byte copied
    EXPECT_EQ(out.PlayedSamples(), 0u) << "copied is not played";
    // The two counters part here: QueuedCount follows ring buffers, free again once copied, while
    // QueuedSamples follows what has yet to be heard.
    EXPECT_EQ(out.QueuedSamples(), 8192u);
    EXPECT_FALSE(out.IsDrained());

    // The device is 1000 frames into the first data buffer (four silent ones still before it).
    HoldingDevice::SetPlayed(*s, 8 * kDev + 1000);
    EXPECT_EQ(out.PlayedSamples(), 1000u);
    // Its completions arrive: the count stays with what was heard.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(HoldingDevice::CompleteOne(*s));
    HoldingDevice::SetPlayed(*s, 9 * kDev);
    EXPECT_EQ(out.PlayedSamples(), kDev);
    // Three whole data buffers and 5 frames: 3 * 2048 + 5 = 6149 played. The output is not drained
    // until the fourth is heard to its end.
    HoldingDevice::SetPlayed(*s, 11 * kDev + 5);
    EXPECT_EQ(out.PlayedSamples(), 3 * kDev + 5);
    EXPECT_FALSE(out.IsDrained());
    HoldingDevice::SetPlayed(*s, 12 * kDev);
    EXPECT_EQ(out.PlayedSamples(), 8192u);
    EXPECT_TRUE(out.IsDrained());
    // Buffers that played silence after the data add nothing.
    HoldingDevice::SetPlayed(*s, 40 * kDev);
    EXPECT_EQ(out.PlayedSamples(), 8192u);
    out.Close();
}

TEST(WaveOutputAlwaysOpen, DataCopiedBeforeAResetCountsNothingAfterIt) {
    auto s = std::make_shared<HoldingDevice::Shared>();
    WaveOutput out(Holding(s));
    ASSERT_TRUE(out.SetParams(500, true, false));
    ASSERT_TRUE(out.Open(2, 44100, 16));
    constexpr uint64_t kDev = 2048;
    auto held = [&] { return HoldingDevice::Held(*s); };
    ASSERT_TRUE(WaitUntil([&] { return held() == 8; }));
    const Bytes data(16384, 0x40);
    QueueBytes(out, data.data(), static_cast<uint32_t>(data.size()));
    // The 4096 frames of data need two device buffers, so two completions are enough to copy them
    // all.
    for (uint64_t i = 1; i <= 2; ++i) {
        HoldingDevice::SetPlayed(*s, i * kDev);
        ASSERT_TRUE(HoldingDevice::CompleteOne(*s));
        ASSERT_TRUE(WaitUntil([&] { return held() == 8; }));
    }
    ASSERT_TRUE(WaitUntil([&] { return out.QueuedCount() == 0; }));
    // A seek resets while both data buffers are still out; they play on but belong to the old
    // position.
    out.Reset();
    EXPECT_EQ(out.PlayedSamples(), 0u);
    // This position is 100 frames into the second data buffer and would have read 2148 without the
    // reset. Unlike normal mode, the device buffers are not called back, so their frames have to
    // be left out of the count.
    HoldingDevice::SetPlayed(*s, 9 * kDev + 100);
    EXPECT_EQ(out.PlayedSamples(), 0u);
    // Completions of the old buffers must not bring their frames back into the count either.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(HoldingDevice::CompleteOne(*s));
    HoldingDevice::SetPlayed(*s, 12 * kDev);
    EXPECT_EQ(out.PlayedSamples(), 0u);
    EXPECT_TRUE(out.IsDrained());
    out.Close();
}

}  // namespace
}  // namespace tl::test
