// The effects inside the real engine: WAV files rendered through the WavFile device.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <random>
#include <thread>

#include "effects/BassBoost.h"
#include "effects/Chorus3D.h"
#include "effects/DelayEffect.h"
#include "effects/Surround.h"
#include "engine/PlayerEngine.h"
#include "platform/MessageSink.h"
#include "platform/WavFileDevice.h"
#include "sources/Formats.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wav.h"

// Counts allocations of one chosen size, to see whether the 3D chorus lines were made. The
// replacement pairs malloc with free throughout; GCC cannot see that across inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Size in bytes to look for; 0 switches the counting off. Both counters are atomic because
// allocations can come from several threads at once.
std::atomic<size_t> g_watchSize{0};
std::atomic<int> g_watchHits{0};
}  // namespace

// Replaces the allocator for the whole test program, so it must behave like the standard one: a
// request for 0 bytes asks malloc for 1, since malloc(0) may return null and would then be
// reported as bad_alloc.
void* operator new(std::size_t n) {
    if (n != 0 && n == g_watchSize.load(std::memory_order_relaxed)) g_watchHits.fetch_add(1);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete, with and without
// a size, have to give it back through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tl {
namespace {

using test::ReadWav;
using test::WavFile;
using test::WriteWav;
using namespace std::chrono_literals;

// One full set of effect settings. The defaults leave every effect off, so a test switches on just
// what it needs, and the same object drives both the engine and OfflineChain.
struct EffectSetup {
    EffectParams chorus{0, 0, 50}, surround{0, 0, 20}, echo{0, 100, 20}, reverb{0, 100, 20};
    int bass = 0;
    // The engine addresses effects by number: 0 reverb, 1 echo, 2 surround, 3 chorus. The bass
    // boost has its own call.
    void Apply(PlayerEngine& e) const {
        e.SetEffect(3, chorus);
        e.SetEffect(2, surround);
        e.SetEffect(1, echo);
        e.SetEffect(0, reverb);
        e.SetBassBoost(bass);
    }
};

EffectSetup AllOn() {
    EffectSetup s;
    s.chorus = {1, 0, 50};
    s.surround = {1, 0, 40};
    s.echo = {1, 100, 30};
    s.reverb = {1, 75, 25};
    s.bass = 12;
    return s;
}

// What the pipeline must do, done offline on the whole file: stereo only 3D chorus then surround,
// then bass boost, echo, reverb.
std::vector<uint8_t> OfflineChain(const WavFile& in, const EffectSetup& s) {
    Surround surround;
    Chorus3D chorus;
    BassBoost bass;
    DelayEffect echo(DelayEffect::kEcho), reverb(DelayEffect::kReverb);
    // Settings go in before the formats; the Prepare and Design calls below then build each
    // effect's state from both.
    surround.Set(s.surround);
    chorus.Set(s.chorus);
    bass.SetLevel(s.bass);
    echo.Set(s.echo);
    reverb.Set(s.reverb);
    if (in.channels == 2) chorus.Prepare(in.rate);
    bass.Design(in.channels, in.rate);
    echo.Prepare(in.channels, in.rate);
    reverb.Prepare(in.channels, in.rate);
    auto d = in.data;
    const auto n = static_cast<uint32_t>(d.size());
    if (in.channels == 2) {
        chorus.Process(in.bits, d.data(), n);
        surround.Process(in.bits, d.data(), n);
    }
    // Each effect sees the whole file in one call. The engine's output can match only if the
    // effects give the same bytes however the data is divided into buffers.
    bass.Process(in.bits, d.data(), n);
    echo.Process(in.bits, d.data(), n);
    reverb.Process(in.bits, d.data(), n);
    return d;
}

// Builds a repeatable test signal: the same arguments give the same bytes. Channel c has its own
// tone of 70 + 30 * c Hz, so left and right differ and the stereo effects have something to work
// on. From silentFrom seconds on, the samples are zero; the default lies far beyond any length
// used here.
WavFile Music(int channels, int rate, int bits, double seconds, unsigned seed, double silentFrom = 1e9) {
    WavFile w;
    w.channels = channels;
    w.rate = rate;
    w.bits = bits;
    const int frames = static_cast<int>(seconds * rate);
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 4000.0);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        for (int c = 0; c < channels; ++c) {
            double v = 0;
            if (t < silentFrom)
                v = 14000 * std::sin(2 * M_PI * (70 + 30 * c) * t) + 9000 * std::sin(2 * M_PI * 660 * t) + noise(rng);
            // The two tones alone reach 23000 and the noise can push the sum past 16 bits;
            // converting an out-of-range double to int16_t would be undefined.
            v = std::clamp(v, -32768.0, 32767.0);
            if (bits == 16) {
                test::PutU16(w.data, static_cast<uint16_t>(static_cast<int16_t>(v)));
            } else {
                // 8-bit WAV samples are unsigned around 128: -32768 becomes 0, silence 128 and
                // 32767 becomes 255.
                w.data.push_back(static_cast<uint8_t>(static_cast<int>(v) / 256 + 128));
            }
        }
    }
    return w;
}

class EngineRender : public ::testing::Test {
protected:
    std::string Input(const WavFile& w) {
        const std::string p = dir_ + "/in" + std::to_string(++inputs_) + ".wav";
        EXPECT_TRUE(WriteWav(p, w));
        return p;
    }

    // Plays the file to its end through a WavFile device; `playing` runs once when Playing is posted.
    WavFile Render(const std::string& in, const EffectSetup& fx, bool fast = true,
                                  const std::function<void(PlayerEngine&)>& playing = {}) {
        // The counter gives each rendering its own file, so several in one test don't overwrite
        // each other.
        const std::string out = dir_ + "/out" + std::to_string(++outputs_) + ".wav";
        QueueMessageSink sink;
        // The factory captures the path by value, so it stays valid whenever the engine calls it.
        auto engine = CreatePlayer([out, fast] { return std::make_unique<WavFileDevice>(out, fast); });
        engine->SetNotifyWindow(&sink);
        fx.Apply(*engine);
        // Each byte of the path becomes one UTF-16 unit, which is right only for ASCII paths. The
        // checks are EXPECT because gtest's ASSERT macros can't be used in a function that returns
        // a value; callers test the result's ok instead.
        EXPECT_TRUE(engine->OpenFile(std::u16string(in.begin(), in.end())));
        EXPECT_TRUE(engine->Play());
        bool stopped = false, sawPlaying = false;
        // A playback that never reports its end fails the test after 60 seconds instead of hanging
        // it.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!stopped && std::chrono::steady_clock::now() < deadline) {
            const auto m = sink.Take(100ms);
            if (!m || m->id != WM_PLAYER_STATE) continue;
            // The callback runs on this thread, so messages wait in the sink until it returns. The
            // flag keeps a repeated Playing message from running it again.
            if (m->wParam == kPlaying && !sawPlaying) {
                sawPlaying = true;
                if (playing) playing(*engine);
            }
            if (m->wParam == kStopped) {
                EXPECT_EQ(m->lParam, 0) << "playback ended with an error";
                stopped = true;
            }
        }
        EXPECT_TRUE(stopped) << "no end of playback";
        // The sink is a local variable, so the engine must let go of it before this method
        // returns. The recording is read back only after DestroyPlayer.
        engine->SetNotifyWindow(nullptr);
        DestroyPlayer(engine);
        return ReadWav(out);
    }

    // tmp_ has to be declared before dir_, because members are initialised in declaration order
    // and dir_ takes its value from tmp_.
    const test::TempDir tmp_{"effects"};
    const std::string dir_ = tmp_.path();
    int inputs_ = 0, outputs_ = 0;
};

struct Format { int channels, rate, bits; };
// Covers mono and stereo, 16 and 8 bits, and four sample rates.
const Format kFormats[] = {{2, 44100, 16}, {1, 22050, 16}, {2, 11025, 8}, {1, 8000, 8}};

TEST_F(EngineRender, EveryEffectOffIsByteIdentical) {
    for (const auto& f : kFormats) {
        const WavFile in = Music(f.channels, f.rate, f.bits, 1.5, 1);
        const auto out = Render(Input(in), EffectSetup{});
        ASSERT_TRUE(out.ok) << f.channels << "ch " << f.rate << " Hz " << f.bits << " bit";
        EXPECT_EQ(out.channels, f.channels);
        EXPECT_EQ(out.rate, f.rate);
        EXPECT_EQ(out.bits, f.bits);
        EXPECT_TRUE(out.data == in.data) << f.channels << "ch " << f.rate << " Hz " << f.bits << " bit";
    }
}

// The engine's result equals the chain applied offline in the documented order; any other order,
// a missed effect or a stereo effect run on mono would change the bytes.
TEST_F(EngineRender, AllEffectsOnFollowThePipelineOrder) {
    for (const auto& f : kFormats) {
        const WavFile in = Music(f.channels, f.rate, f.bits, 1.5, 2);
        const EffectSetup fx = AllOn();
        const auto out = Render(Input(in), fx);
        ASSERT_TRUE(out.ok);
        // Echo and reverb add no tail: the output ends where the input ends, even if returns are
        // still due.
        ASSERT_EQ(out.data.size(), in.data.size());
        EXPECT_TRUE(out.data != in.data);
        EXPECT_TRUE(out.data == OfflineChain(in, fx)) << f.channels << "ch " << f.rate << " Hz " << f.bits;
    }
}

TEST_F(EngineRender, EachEffectAloneChangesTheOutput) {
    const WavFile in = Music(2, 44100, 16, 1.0, 3);
    const std::string path = Input(in);
    // Numbers 0 to 3 match the engine's effect numbers and 4 stands for the bass boost. Both
    // comparisons are needed: matching OfflineChain alone would also hold if the effect did
    // nothing in either place.
    for (int which = 0; which < 5; ++which) {
        EffectSetup fx;
        switch (which) {
            case 0: fx.reverb = {1, 100, 20}; break;
            case 1: fx.echo = {1, 100, 20}; break;
            case 2: fx.surround = {1, 0, 20}; break;
            case 3: fx.chorus = {1, 0, 50}; break;
            case 4: fx.bass = 20; break;
        }
        const auto out = Render(path, fx);
        ASSERT_TRUE(out.ok);
        EXPECT_TRUE(out.data != in.data) << "effect " << which;
        EXPECT_TRUE(out.data == OfflineChain(in, fx)) << "effect " << which;
    }
}

TEST_F(EngineRender, MonoSkipsTheStereoEffectsAndMakesNoChorusLines) {
    const int rate = 32000;
    const WavFile mono = Music(1, rate, 16, 1.0, 4);
    const WavFile stereo = Music(2, rate, 16, 1.0, 4);
    EffectSetup fx;
    fx.chorus = {1, 0, 60};
    fx.surround = {1, 0, 60};

    // 32000 * 4 is 128000 bytes. The watch starts after both inputs are built, so making them
    // isn't counted; the mono file's own sample data is 64000 bytes and doesn't match the size
    // either.
    g_watchSize = size_t(rate) * 4;   // one chorus line
    g_watchHits = 0;
    auto out = Render(Input(mono), fx);
    const int monoHits = g_watchHits.load();
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(out.data == mono.data);
    EXPECT_EQ(monoHits, 0);

    g_watchHits = 0;
    out = Render(Input(stereo), fx);
    const int stereoHits = g_watchHits.load();
    // Stops the counting, so later tests aren't watched.
    g_watchSize = 0;
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(out.data != stereo.data);
    EXPECT_GE(stereoHits, 2);   // the counter does see the two lines when they are made
}

// The end of playback frees the lines and forgets the format; the next playback starts clean.
TEST_F(EngineRender, SecondPlaybackStartsFromSilentLines) {
    const WavFile in = Music(2, 22050, 16, 1.0, 5);
    const std::string path = Input(in);
    EffectSetup fx = AllOn();
    // A return every 200 ms at 80 percent still has about a third of its level after a second
    // (0.8^5 = 0.33), so anything left over from the first round would alter the start of the
    // second.
    fx.reverb = {1, 200, 80};

    const std::string out = dir_ + "/twice.wav";
    QueueMessageSink sink;
    auto engine = CreatePlayer([out] { return std::make_unique<WavFileDevice>(out, true); });
    engine->SetNotifyWindow(&sink);
    fx.Apply(*engine);
    ASSERT_TRUE(engine->OpenFile(std::u16string(path.begin(), path.end())));
    for (int round = 0; round < 2; ++round) {
        // The file is opened once and played twice. Both rounds land in the same recording, one
        // after the other, which is why its size must be twice the input's.
        ASSERT_TRUE(engine->Play());
        bool stopped = false;
        for (auto deadline = std::chrono::steady_clock::now() + 60s;
             !stopped && std::chrono::steady_clock::now() < deadline;) {
            const auto m = sink.Take(100ms);
            stopped = m && m->id == WM_PLAYER_STATE && m->wParam == kStopped;
        }
        ASSERT_TRUE(stopped);
    }
    engine->SetNotifyWindow(nullptr);
    DestroyPlayer(engine);
    const auto rendered = ReadWav(out);
    ASSERT_TRUE(rendered.ok);
    // This has to hold before the recording is cut in two, or the iterators below could run past
    // its end.
    ASSERT_EQ(rendered.data.size(), 2 * in.data.size());
    const auto expected = OfflineChain(in, fx);
    const std::vector<uint8_t> first(rendered.data.begin(), rendered.data.begin() + in.data.size());
    const std::vector<uint8_t> second(rendered.data.begin() + in.data.size(), rendered.data.end());
    EXPECT_TRUE(first == expected);
    EXPECT_TRUE(second == expected);
}

// A seek clears every history: after jumping into silence, silence is all that is heard, although
// the reverb would otherwise ring on for seconds.
TEST_F(EngineRender, SeekClearsTheEffectState) {
    const int rate = 8000;
    const WavFile in = Music(2, rate, 16, 6.0, 6, /*silentFrom=*/3.0);
    EffectSetup fx = AllOn();
    // At 90 percent every 200 ms, a return keeps 0.9^10, about 35 percent, after two seconds, so a
    // history that survived the seek would be plain to see in the tail.
    fx.reverb = {1, 200, 90};
    const auto out = Render(Input(in), fx, /*fast=*/false, [](PlayerEngine& e) {
        std::this_thread::sleep_for(600ms);
        // The jump goes to 3000 ms, where the input falls silent. Three seconds then remain, and
        // checking only the last two leaves a second of margin for buffers already under way.
        EXPECT_TRUE(e.Seek(3000));
    });
    ASSERT_TRUE(out.ok);
    const size_t frameBytes = 4;
    const size_t tail = size_t(rate) * 2 * frameBytes;   // the last two seconds
    // The tail is 8000 * 2 * 4 = 64000 bytes. Requiring another 250 ms in front of it keeps the
    // unsigned size() - tail below from wrapping and leaves something to search for loud samples.
    ASSERT_GT(out.data.size(), tail + size_t(rate) / 4 * frameBytes);
    // Something loud was played before the seek...
    bool loud = false;
    for (size_t i = 0; i + 1 < out.data.size() - tail; i += 2)
        loud = loud || std::abs(int16_t(out.data[i] | out.data[i + 1] << 8)) > 1000;
    EXPECT_TRUE(loud);
    // ...and nothing of it after.
    size_t nonzero = 0;
    // Signed 16-bit silence is all zero bytes, so counting bytes is enough.
    for (size_t i = out.data.size() - tail; i < out.data.size(); ++i) nonzero += out.data[i] != 0;
    EXPECT_EQ(nonzero, 0u);
}

// Turning an effect on while the track plays changes what follows without a restart.
TEST_F(EngineRender, EnablingWhilePlayingTakesEffectAtOnce) {
    const int rate = 8000;
    const WavFile in = Music(1, rate, 16, 3.0, 7);
    const auto out = Render(Input(in), EffectSetup{}, /*fast=*/false, [](PlayerEngine& e) {
        std::this_thread::sleep_for(200ms);
        // Effect 1 is the echo, here 100 ms at 50 percent; reading it back at once shows that the
        // engine holds the new values during playback.
        e.SetEffect(1, EffectParams{1, 100, 50});
        EffectParams p;
        e.GetEffect(1, p);
        EXPECT_EQ(p.enabled, 1);
        EXPECT_EQ(p.rate, 50);
    });
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.data.size(), in.data.size());
    // 8000 / 20 * 2 is 800 bytes of 16-bit mono, well before the change made after 200 ms.
    const size_t head = size_t(rate) / 20 * 2;   // the first 50 ms were decoded before the change
    EXPECT_TRUE(std::equal(in.data.begin(), in.data.begin() + head, out.data.begin()));
    const size_t lastSecond = size_t(rate) * 2;
    EXPECT_FALSE(std::equal(in.data.end() - lastSecond, in.data.end(), out.data.end() - lastSecond));
}

TEST_F(EngineRender, EffectOperationsOfTheControlSurface) {
    QueueMessageSink sink;
    auto engine = CreatePlayer();
    // Odd starting values tell a field that was written from one left alone: the surround writes a
    // delay of 0, while the chorus further down keeps the 7.
    EffectParams p{5, 5, 5};
    engine->GetEffect(0, p);
    EXPECT_EQ(p.enabled, 0);
    EXPECT_EQ(p.delay, 100);
    EXPECT_EQ(p.rate, 20);
    engine->GetEffect(2, p);
    EXPECT_EQ(p.rate, 20);
    EXPECT_EQ(p.delay, 0);
    engine->SetEffect(2, EffectParams{1, 0, 150});
    engine->GetEffect(2, p);
    // The surround limits its rate to 100, unlike the echo and reverb, which keep values above it.
    EXPECT_EQ(p.rate, 100);
    engine->SetEffect(1, EffectParams{1, 150, 35});
    engine->GetEffect(1, p);
    EXPECT_EQ(p.delay, 150);
    EXPECT_EQ(p.rate, 35);
    p = {7, 7, 7};
    engine->SetEffect(3, EffectParams{1, 0, 44});
    engine->GetEffect(3, p);
    EXPECT_EQ(p.enabled, 1);
    EXPECT_EQ(p.delay, 7);   // the chorus leaves the delay alone
    EXPECT_EQ(p.rate, 44);
    // Other kinds are ignored.
    engine->SetEffect(4, EffectParams{1, 1, 1});
    engine->SetEffect(-1, EffectParams{1, 1, 1});
    p = {9, 9, 9};
    engine->GetEffect(4, p);
    EXPECT_EQ(p.enabled, 9);
    EXPECT_EQ(engine->GetBassBoost(), 0);
    engine->SetBassBoost(25);
    // The bass level is held between 0 and 20, so 25 becomes 20 and -3 becomes 0.
    EXPECT_EQ(engine->GetBassBoost(), 20);
    engine->SetBassBoost(-3);
    EXPECT_EQ(engine->GetBassBoost(), 0);
    DestroyPlayer(engine);
}

}  // namespace
}  // namespace tl
