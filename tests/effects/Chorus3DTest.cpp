/*
 * Feeds noise, single impulses and chosen bytes through the stereo chorus and compares the result
 * with a formula or with an earlier run. Samples are packed into bytes, processed in place and
 * unpacked again. Prepare creates the delay lines for a sample rate, and Set stores the parameters
 * and clears the lines; with no lines, or when switched off, the input comes back unchanged. Each
 * channel gets an inverted, delayed copy of itself, so before the first echo returns only the
 * level changes.
 */
#include <gtest/gtest.h>

#include <random>

#include "effects/Chorus3D.h"
#include "effects/Surround.h"
#include "tests/effects/Pcm.h"

namespace tl {
namespace {

using test::ToBytes;
using test::ToSamples;

constexpr int kRate = 44100;
// Six milliseconds in whole frames, cut down from 264.6. No echo comes back earlier than this.
constexpr int kD = kRate * 6 / 1000;  // 264

// The division cuts toward zero but the shift rounds down, so the signs differ: at gain 81, -1
// gives -207 >> 8 = -1, while 1 gives 207 >> 8 = 0.
int ResetOutput(int x, int gain) { return (x * 256 * gain / 100) >> 8; }

std::vector<int16_t> Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-32768, 32767);
    std::vector<int16_t> s(n);
    for (auto& v : s) v = static_cast<int16_t>(d(rng));
    return s;
}

struct ChorusFixture : ::testing::Test {
    Chorus3D chorus;
    // Prepare comes first because Set does not create lines, as the mono case below shows.
    void Arm(int rate, int sampleRate = kRate) {
        chorus.Prepare(sampleRate);
        chorus.Set(EffectParams{1, 0, rate});
    }
    std::vector<int16_t> Run(const std::vector<int16_t>& in, int bits = 16) {
        auto buf = ToBytes(in);
        chorus.Process(bits, buf.data(), static_cast<uint32_t>(buf.size()));
        return ToSamples(buf);
    }
};

TEST_F(ChorusFixture, FirstDSamplesAfterResetOnlyDropTheLevel) {
    struct Case { int rate; int gain; };
    for (const Case c : {Case{50, 81}, Case{100, 66}, Case{20, 92}}) {
        Arm(c.rate);
        // Dirty the lines first so the reset has something to clear.
        Run(Noise(2 * kRate, 1));
        chorus.Reset();
        // Two samples per frame, so this covers kD frames and ends before the first echo.
        auto in = Noise(2 * kD, 2);
        // Pins both rounding cases: at each of these gains -1 stays -1 and 1 becomes 0.
        in[0] = -1;
        in[1] = 1;
        const auto out = Run(in);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(out[i], ResetOutput(in[i], c.gain)) << "rate " << c.rate << " sample " << i;
    }
}

TEST_F(ChorusFixture, MinusOneAtGain81StaysMinusOne) {
    Arm(50);
    const auto out = Run({-1, -1});
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(out[1], -1);
}

TEST_F(ChorusFixture, SetResetsTheLines) {
    Arm(50);
    Run(Noise(2 * kRate, 3));
    // The parameters are the same as before, so it is the call itself that clears the lines, not a
    // change of value.
    chorus.Set(EffectParams{1, 0, 50});
    const auto in = Noise(2 * kD, 4);
    const auto out = Run(in);
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], ResetOutput(in[i], 81)) << i;
}

// An impulse on the left comes back inverted about D samples later; on the right, whose sweep is
// half a period ahead, about L / 512 samples later still, split between two neighbours.
TEST_F(ChorusFixture, ImpulseReturnsInvertedAtTheSweptDelay) {
    const int X = 20000;
    const int rate = 50, gain = 81;
    // 20000 at rate 50 is 10000, and at gain 81 that leaves -8100.
    const int expectedSum = -(X * rate / 100) * gain / 100;
    for (int channel = 0; channel < 2; ++channel) {
        Arm(rate);
        std::vector<int16_t> in(2 * 2000, 0);
        in[channel] = X;
        const auto out = Run(in);
        EXPECT_EQ(out[channel], ResetOutput(X, gain));
        int sum = 0, first = -1, last = -1;
        for (int k = 1; k < 2000; ++k) {
            if (out[2 * k + (1 - channel)] != 0) ADD_FAILURE() << "other channel touched at " << k;
            const int v = out[2 * k + channel];
            if (v == 0) continue;
            if (first < 0) first = k;
            last = k;
            sum += v;
        }
        // The left echo must fall in frames 264 to 267. On the right L / 512 adds 86, which gives
        // frames 347 to 353.
        const int lo = channel == 0 ? kD : kD + kRate / 512 - 3;
        const int hi = channel == 0 ? kD + 3 : kD + kRate / 512 + 3;
        EXPECT_GE(first, lo) << "channel " << channel;
        EXPECT_LE(last, hi) << "channel " << channel;
        EXPECT_LE(last - first, 1) << "channel " << channel;
        // The sum is compared because the echo may be split between two frames. The tolerance is 2
        // %, or 162 here.
        EXPECT_NEAR(sum, expectedSum, std::abs(expectedSum) / 50) << "channel " << channel;
    }
}

TEST_F(ChorusFixture, EightBitData) {
    Arm(50);
    uint8_t buf[6] = {0, 255, 128, 128, 129, 127};
    chorus.Process(8, buf, sizeof buf);
    // Byte 0 is -128, scaled to -32768; times 81 / 100 that is -26542, and >> 8 gives -104, which
    // is byte 24.
    EXPECT_EQ(buf[0], 24);
    EXPECT_EQ(buf[1], 230);
    EXPECT_EQ(buf[2], 128);
    EXPECT_EQ(buf[3], 128);
    EXPECT_EQ(buf[4], 128);  // 256 * 81 / 100 >> 8 = 0
    EXPECT_EQ(buf[5], 127);  // -256 * 81 / 100 >> 8 = -1
}

TEST_F(ChorusFixture, PassesUnchangedWhenOffRateZeroOrNotPrepared) {
    const auto in = Noise(2000, 5);
    Arm(0);
    EXPECT_EQ(Run(in), in);
    Arm(50);
    chorus.Set(EffectParams{0, 0, 50});
    EXPECT_EQ(Run(in), in);

    // A mono track never prepares it: enabled, but no lines and no change.
    Chorus3D mono;
    mono.Set(EffectParams{1, 0, 50});
    EXPECT_FALSE(mono.HasLines());
    auto buf = ToBytes(in);
    mono.Process(16, buf.data(), static_cast<uint32_t>(buf.size()));
    EXPECT_EQ(ToSamples(buf), in);
    EXPECT_FALSE(mono.HasLines());
}

TEST_F(ChorusFixture, ReleaseDropsTheLines) {
    Arm(50);
    EXPECT_TRUE(chorus.HasLines());
    chorus.Release();
    EXPECT_FALSE(chorus.HasLines());
    // The effect is still switched on here, so it is the lack of lines that makes it pass the
    // input through.
    const auto in = Noise(1000, 6);
    EXPECT_EQ(Run(in), in);
}

TEST_F(ChorusFixture, GetLeavesDelayAlone) {
    chorus.Set(EffectParams{1, 0, 37});
    // The delay is preset to a value that Set never received, so any write to it would show.
    EffectParams p{0, 555, 0};
    chorus.Get(p);
    EXPECT_EQ(p.enabled, 1);
    EXPECT_EQ(p.delay, 555);
    EXPECT_EQ(p.rate, 37);
}

TEST_F(ChorusFixture, ChunkedProcessingMatchesOneCall) {
    const auto in = Noise(2 * kRate * 3, 7);
    Arm(60);
    const auto whole = Run(in);
    // Arming again clears the lines, so both runs start from the same state.
    Arm(60);
    // Varied sizes of whole frames.
    EXPECT_EQ(test::RunInChunks(chorus, in, 4, [](size_t c) { return c * 3 % 4093 * 4 + 4; }), whole);
}

// Absurd sample rates never allocate silly lines or index past them (ASan watches the small ones).
TEST_F(ChorusFixture, OddSampleRates) {
    for (int sr : {0, -1, 1, 2000000000}) {
        Chorus3D c;
        c.Prepare(sr);
        EXPECT_FALSE(c.HasLines()) << sr;
    }
    // At the low rates the delays shrink to nothing: at 100 Hz six milliseconds is 600 / 1000 = 0
    // frames, and below 512 Hz a 512th of the rate is 0 too.
    for (int sr : {2, 3, 5, 100, 511, 8000}) {
        Arm(100, sr);
        ASSERT_TRUE(chorus.HasLines()) << sr;
        const auto out = Run(Noise(2 * 4 * 8000, sr));
        EXPECT_EQ(out.size(), size_t(2 * 4 * 8000));
    }
}

TEST_F(ChorusFixture, NegativeRateActsAsOff) {
    const auto in = Noise(2000, 8);
    Arm(-40);
    EXPECT_EQ(Run(in), in);
    EffectParams p;
    chorus.Get(p);
    // The negative value is stored and reported as given; only the processing treats it as off.
    EXPECT_EQ(p.rate, -40);
}

}  // namespace
}  // namespace tl
