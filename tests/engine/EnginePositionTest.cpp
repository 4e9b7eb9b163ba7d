// What the position shows around a pause, and how soon sound starts: with the default prebuffer
// (a tenth of the buffer length) the device starts after the first buffer or so, at the start
// and after a seek, not once the whole ring is full.
#include <gtest/gtest.h>

#include <thread>

#include "EngineTestSupport.h"
#include "platform/NullDevice.h"

namespace tl::test {
namespace {

using namespace std::chrono_literals;

std::string WriteTrack(const std::string& name, int channels, int rate, int seconds) {
    const std::string path = UniqueTempPath(name);
    WriteBytes(path, PcmWav(channels, rate, 16, Sine16(channels, rate, rate * seconds, 440)));
    return path;
}

// Polls with a generous limit (never a fixed sleep that must be long enough).
template <class Pred>
bool Eventually(Pred pred, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(EnginePosition, PauseHoldsThePositionWhereItWasNotAtTheLastSeek) {
    const std::string path = WriteTrack("pause-position.wav", 2, 44100, 10);
    for (const bool alwaysOpen : {false, true}) {
        Harness h(NullFactory());
        OutputOptions o = h.Options();
        o.alwaysOpenDevice = alwaysOpen ? 1 : 0;
        ASSERT_TRUE(h.engine().SetOutputOptions(o));
        ASSERT_TRUE(h.Open(path));
        ASSERT_TRUE(h.engine().Seek(2000));
        ASSERT_TRUE(h.engine().Play());
        ASSERT_TRUE(h.WaitState(kPlaying));
        // Let a few hundred milliseconds play past the seek point.
        ASSERT_TRUE(Eventually([&] { return h.engine().GetPosition() >= 2400; })) << alwaysOpen;
        const int64_t before = h.engine().GetPosition();
        EXPECT_LT(before, 9000) << alwaysOpen;
        h.engine().Pause();
        ASSERT_EQ(h.engine().GetState(), kPaused);
        const int64_t paused = h.engine().GetPosition();
        // At most what was already on its way to the speaker plays on (always-open: its eight
        // small device buffers, under half a second).
        EXPECT_GE(paused, before) << alwaysOpen;
        EXPECT_LT(paused, before + 600) << alwaysOpen;
        // Once that has played, the position stands still for as long as the pause lasts.
        int64_t settled = paused;
        ASSERT_TRUE(Eventually([&] {
            const int64_t a = h.engine().GetPosition();
            std::this_thread::sleep_for(150ms);
            settled = h.engine().GetPosition();
            return a == settled;
        })) << alwaysOpen;
        EXPECT_GE(settled, before) << alwaysOpen;
        EXPECT_LT(settled, before + 600) << alwaysOpen;
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(h.engine().GetPosition(), settled) << alwaysOpen;
        // Resumed, it goes on from there.
        h.engine().Pause();
        ASSERT_EQ(h.engine().GetState(), kPlaying);
        EXPECT_GE(h.engine().GetPosition(), settled) << alwaysOpen;
        ASSERT_TRUE(Eventually([&] { return h.engine().GetPosition() >= settled + 200; })) << alwaysOpen;
        h.engine().Stop();
    }
}

// The Null device, noting how many frames had been written to it each time it was started.
class StartWatchDevice : public AudioDevice {
public:
    struct Shared {
        std::mutex m;
        uint64_t written = 0;                // frames since the last reset
        std::vector<uint64_t> atStart;       // written, at each Restart
        uint64_t AtStart(size_t i) {
            std::lock_guard<std::mutex> g(m);
            return i < atStart.size() ? atStart[i] : UINT64_MAX;
        }
        size_t Starts() {
            std::lock_guard<std::mutex> g(m);
            return atStart.size();
        }
    };
    explicit StartWatchDevice(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    DeviceOpenResult Open(const PcmFormat& f, Completion done) override {
        frameBytes_ = static_cast<uint32_t>(f.BlockAlign());
        return inner_.Open(f, std::move(done));
    }
    void Close() override { inner_.Close(); }
    void Write(WaveHeader* h) override {
        {
            std::lock_guard<std::mutex> g(s_->m);
            s_->written += h->bytesRecorded / frameBytes_;
        }
        inner_.Write(h);
    }
    void Pause() override { inner_.Pause(); }
    void Restart() override {
        {
            std::lock_guard<std::mutex> g(s_->m);
            s_->atStart.push_back(s_->written);
        }
        inner_.Restart();
    }
    void Reset() override {
        inner_.Reset();
        std::lock_guard<std::mutex> g(s_->m);
        s_->written = 0;
    }
    uint64_t PlayedFrames() override { return inner_.PlayedFrames(); }
    void SetVolume(uint32_t v) override { inner_.SetVolume(v); }
    uint32_t GetVolume() const override { return inner_.GetVolume(); }

private:
    std::shared_ptr<Shared> s_;
    NullDevice inner_;
    uint32_t frameBytes_ = 4;
};

TEST(EnginePrebuffer, DefaultPrebufferStartsTheDeviceAfterTheFirstBufferNotAFullRing) {
    constexpr int kRate = 44100;
    const std::string path = WriteTrack("prebuffer.wav", 2, kRate, 10);
    auto s = std::make_shared<StartWatchDevice::Shared>();
    Harness h([s] { return std::make_unique<StartWatchDevice>(s); });
    const OutputOptions o = h.Options();
    ASSERT_EQ(o.prebufferPercent, 10);   // the default
    ASSERT_EQ(o.bufferMs, 500);
    ASSERT_TRUE(h.Open(path));
    ASSERT_TRUE(h.engine().Play());
    ASSERT_TRUE(h.WaitState(kPlaying));
    ASSERT_TRUE(Eventually([&] { return s->Starts() >= 1; }));
    // A tenth of half a second is 2205 frames; the ring buffers hold 4096 frames each, and the
    // ring six of them. Starting needs the threshold, plus at most the buffer that crossed it.
    const uint64_t threshold = static_cast<uint64_t>(o.bufferMs) * kRate / 1000 * o.prebufferPercent / 100;
    const uint64_t oneBuffer = 4096;
    EXPECT_GE(s->AtStart(0), threshold);
    EXPECT_LE(s->AtStart(0), threshold + oneBuffer) << "the device waited for more than the prebuffer";
    // The same after a seek while playing.
    ASSERT_TRUE(Eventually([&] { return h.engine().GetPosition() >= 200; }));
    ASSERT_TRUE(h.engine().Seek(5000));
    ASSERT_TRUE(Eventually([&] { return s->Starts() >= 2; }));
    EXPECT_GE(s->AtStart(1), threshold);
    EXPECT_LE(s->AtStart(1), threshold + oneBuffer) << "after a seek";
    h.engine().Stop();
}

}  // namespace
}  // namespace tl::test
