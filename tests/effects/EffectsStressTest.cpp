// Parameters change on the user-interface thread while the decode thread processes buffers. Run
// under ThreadSanitizer this also proves the locking; without it the invariants below still catch
// a buffer processed against a half-replaced line or a torn parameter set.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <thread>

#include "effects/BassBoost.h"
#include "effects/Chorus3D.h"
#include "effects/DelayEffect.h"
#include "effects/Surround.h"
#include "tests/effects/Pcm.h"

namespace tl {
namespace {

struct Chain {
    Surround surround;
    Chorus3D chorus;
    BassBoost bass;
    DelayEffect echo{DelayEffect::kEcho};
    DelayEffect reverb{DelayEffect::kReverb};

    void Prepare(int channels, int rate) {
        if (channels == 2) chorus.Prepare(rate);
        bass.Design(channels, rate);
        echo.Prepare(channels, rate);
        reverb.Prepare(channels, rate);
    }
    void Process(uint8_t* data, uint32_t bytes) {
        chorus.Process(16, data, bytes);
        surround.Process(16, data, bytes);
        bass.Process(16, data, bytes);
        echo.Process(16, data, bytes);
        reverb.Process(16, data, bytes);
    }
};

TEST(EffectsStress, SettingsChangeWhileBuffersRun) {
    Chain chain;
    chain.Prepare(2, 44100);
    std::atomic<bool> done{false};
    std::atomic<int> buffers{0};
    std::set<int> gains;
    for (int r = 0; r <= 100; ++r) gains.insert(EffectGainPercent(r));

    std::thread decode([&] {
        std::vector<uint8_t> silence(4096, 0);
        std::vector<int16_t> equal(2048, 0);
        for (size_t i = 0; i < equal.size(); i += 2) equal[i] = equal[i + 1] = static_cast<int16_t>(1000 + i);
        const auto equalBytes = test::ToBytes(equal);
        int round = 0;
        while (!done.load() || buffers.load() < 200) {
            std::fill(silence.begin(), silence.end(), 0);
            chain.Process(silence.data(), static_cast<uint32_t>(silence.size()));
            // Every effect here is linear with a silent history: silence must stay silence.
            for (size_t i = 0; i < silence.size(); ++i)
                if (silence[i] != 0) { ADD_FAILURE() << "noise at byte " << i; done = true; return; }

            // The surround takes one snapshot per buffer: equal channels stay equal.
            auto b = equalBytes;
            chain.surround.Process(16, b.data(), static_cast<uint32_t>(b.size()));
            const auto s = test::ToSamples(b);
            for (size_t i = 0; i < s.size(); i += 2) {
                if (s[i] != s[i + 1] || std::abs(s[i]) > std::abs(equal[i])) {
                    ADD_FAILURE() << "surround tore a frame at " << i;
                    done = true;
                    return;
                }
            }
            // ...and the whole buffer shows one gain of the table (or none when off).
            bool oneGain = false;
            for (int g : gains) {
                bool all = true;
                for (size_t i = 0; i < s.size() && all; i += 2) all = s[i] == g * equal[i] / 100;
                if (all) { oneGain = true; break; }
            }
            if (!oneGain) { ADD_FAILURE() << "surround mixed gains within a buffer"; done = true; return; }
            if (++round % 16 == 0) {
                chain.chorus.Reset();
                chain.bass.Clear();
                chain.echo.Clear();
                chain.reverb.Clear();
            }
            ++buffers;
        }
    });

    std::thread ui([&] {
        std::mt19937 rng(42);
        for (int i = 0; i < 3000; ++i) {
            const int enabled = static_cast<int>(rng() % 2);
            const int rate = static_cast<int>(rng() % 130);
            const int delay = 50 + 25 * static_cast<int>(rng() % 7);
            switch (rng() % 5) {
                case 0: chain.surround.Set(EffectParams{enabled, 0, rate}); break;
                case 1: chain.chorus.Set(EffectParams{enabled, 0, rate}); break;
                case 2: chain.echo.Set(EffectParams{enabled, delay, rate}); break;
                case 3: chain.reverb.Set(EffectParams{enabled, delay, rate}); break;
                case 4: chain.bass.SetLevel(static_cast<int>(rng() % 24)); break;
            }
            EffectParams p;
            chain.echo.Get(p);
            chain.chorus.Get(p);
            chain.surround.Get(p);
            (void)chain.bass.GetLevel();
            (void)chain.reverb.LineLength();
            if (i % 64 == 0) std::this_thread::yield();
        }
        done = true;
    });
    ui.join();
    decode.join();
    EXPECT_GE(buffers.load(), 200);

    // The last Set of each delay effect decides its line, with the running format.
    chain.echo.Set(EffectParams{1, 100, 20});
    EXPECT_EQ(chain.echo.LineLength(), 8821);
    chain.reverb.Set(EffectParams{0, 100, 20});
    EXPECT_EQ(chain.reverb.LineLength(), 0);
}

}  // namespace
}  // namespace tl
