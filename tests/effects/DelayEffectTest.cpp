/*
 * Checks DelayEffect with short PCM buffers and results worked out by hand. Prepare supplies the
 * format and Set the parameters, in either order; when both allow a delay, the effect holds a line
 * one sample longer than the delay n, and Process mixes what lies n samples back into the current
 * sample. An echo returns once, while a reverb feeds on its own output and keeps returning.
 * RunThrough and RunInChunks carry int16_t samples through the in-place Process, whose history
 * lasts from one call to the next.
 */
#include <gtest/gtest.h>

#include <random>

#include "effects/DelayEffect.h"
#include "tests/effects/Pcm.h"

namespace tl {
namespace {

using test::RunThrough;

// Before the adjustment of odd values, n is channels * sampleRate * delay / 1000, and the line is
// one longer: 2 * 44100 * 100 / 1000 = 8820 gives 8821. A product below one sample, such as 100 *
// 5 / 1000, gives no line at all.
TEST(DelayEffect, LineLengths) {
    struct Case { int channels, sampleRate, enabled, delay, rate, length; };
    const Case cases[] = {
        {2, 44100, 1, 100, 20, 8821},   // 100 ms stereo
        {1, 22050, 1, 100, 20, 2194},   // 2205 is odd: 2193
        {1, 44100, 1, 100, 20, 4411},
        {1, 8000, 1, 1, 20, 9},         // 8 even: kept
        {1, 1000, 1, 1, 20, 2},         // n = 1 stays 1
        {2, 44100, 1, 50 + 25 * 6, 32, 17641},
        {2, 44100, 0, 100, 20, 0},      // disabled
        {2, 44100, 1, 0, 20, 0},        // no delay
        {2, 44100, 1, 100, 0, 0},       // no rate
        {0, 44100, 1, 100, 20, 0},      // no track yet
        {2, 0, 1, 100, 20, 0},
        {1, 100, 1, 5, 20, 0},          // n = 0
        {2, 44100, 1, -100, 20, 0},     // hostile settings: no line, no crash
        {2, 44100, 1, 2000000000, 20, 0},
        {-2, 44100, 1, 100, 20, 0},
        {2, -44100, 1, 100, 20, 0},
    };
    for (const auto& c : cases) {
        for (auto kind : {DelayEffect::kReverb, DelayEffect::kEcho}) {
            DelayEffect fx(kind);
            fx.Set(EffectParams{c.enabled, c.delay, c.rate});
            fx.Prepare(c.channels, c.sampleRate);
            EXPECT_EQ(fx.LineLength(), c.length)
                << c.channels << "ch " << c.sampleRate << " Hz " << c.delay << " ms rate " << c.rate;
        }
    }
}

TEST(DelayEffect, DefaultsAndGet) {
    DelayEffect fx(DelayEffect::kEcho);
    // The 9s make a field that Get fails to write show up.
    EffectParams p{9, 9, 9};
    fx.Get(p);
    EXPECT_EQ(p.enabled, 0);
    EXPECT_EQ(p.delay, 100);
    EXPECT_EQ(p.rate, 20);
    fx.Set(EffectParams{1, 175, 120});
    fx.Get(p);
    EXPECT_EQ(p.enabled, 1);
    EXPECT_EQ(p.delay, 175);
    EXPECT_EQ(p.rate, 120);  // not limited
}

struct ClickCase {
    DelayEffect::Kind kind;
    int channels;
    std::vector<int> echoes;  // expected values at n, 2n, 3n ...
};

TEST(DelayEffect, ClickReturns) {
    const ClickCase cases[] = {
        {DelayEffect::kEcho, 1, {16383, 0, 0, 0}},
        {DelayEffect::kEcho, 2, {16383, 0, 0, 0}},
        {DelayEffect::kReverb, 1, {16383, 8191, 4095, 2047}},
        {DelayEffect::kReverb, 2, {16383, 8191, 4095, 2047}},
    };
    for (const auto& c : cases) {
        DelayEffect fx(c.kind);
        fx.Prepare(c.channels, 22050);
        fx.Set(EffectParams{1, 100, 50});
        // n counts interleaved samples, not frames. In stereo 4410 is even, so a click on the left
        // returns on the left.
        const int n = fx.LineLength() - 1;
        ASSERT_EQ(n, c.channels == 1 ? 2193 : 4410);
        std::vector<int16_t> in(static_cast<size_t>(n) * 5, 0);
        in[0] = 32767;
        const auto out = RunThrough(fx, in);
        EXPECT_EQ(out[0], 32767);
        for (size_t i = 1; i < out.size(); ++i) {
            const int k = static_cast<int>(i) / n;
            // From index 1 on, i % n == 0 means k >= 1, so k - 1 is a valid index. The input is 5n
            // long, so k reaches 4: the reverb halves 32767 to 16383, 8191, 4095 and 2047, while
            // the echo stops after the first.
            const int expected = (i % n == 0 && k <= int(c.echoes.size())) ? c.echoes[k - 1] : 0;
            ASSERT_EQ(out[i], expected) << "kind " << c.kind << " channels " << c.channels << " at " << i;
        }
    }
}

TEST(DelayEffect, ReverbAboveHundredGrowsToTheLimit) {
    DelayEffect fx(DelayEffect::kReverb);
    fx.Prepare(1, 8000);
    fx.Set(EffectParams{1, 10, 120});
    const int n = fx.LineLength() - 1;
    std::vector<int16_t> in(static_cast<size_t>(n) * 200, 0);
    in[0] = 1000;
    const auto out = RunThrough(fx, in);
    EXPECT_EQ(out[n], 1200);
    EXPECT_EQ(out[2 * n], 1440);
    // 1000 * 1.2^k passes 32767 at about the 20th return, so by the 199th the sample must sit at
    // the limit instead of wrapping round.
    EXPECT_EQ(out[199 * n], 32767);
}

TEST(DelayEffect, EightBitEcho) {
    DelayEffect fx(DelayEffect::kEcho);
    fx.Prepare(1, 8000);
    fx.Set(EffectParams{1, 1, 50});   // n = 8
    std::vector<uint8_t> buf(20, 128);
    buf[0] = 255;
    buf[1] = 0;
    fx.Process(8, buf.data(), static_cast<uint32_t>(buf.size()));
    EXPECT_EQ(buf[0], 255);
    EXPECT_EQ(buf[1], 0);
    // The distance from the midpoint 128 is scaled to 16 bits, halved and scaled back: 127 * 256 /
    // 2 = 16256, and >> 8 leaves 63.
    EXPECT_EQ(buf[8], 128 + (127 * 256 / 2 >> 8));   // 191
    EXPECT_EQ(buf[9], 128 - 64);                        // -128 * 256 / 2 >> 8
    EXPECT_EQ(buf[10], 128);
    EXPECT_EQ(buf[16], 128);
}

TEST(DelayEffect, PassesUnchangedWhenOff) {
    std::mt19937 rng(1);
    std::vector<int16_t> in(4000);
    for (auto& v : in) v = static_cast<int16_t>(rng());
    const EffectParams off[] = {{0, 100, 20}, {1, 0, 20}, {1, 100, 0}};
    for (const auto& p : off) {
        DelayEffect fx(DelayEffect::kReverb);
        fx.Prepare(2, 44100);
        fx.Set(p);
        EXPECT_EQ(fx.LineLength(), 0);
        EXPECT_EQ(RunThrough(fx, in), in);
    }
}

TEST(DelayEffect, ClearForgetsThePast) {
    for (auto kind : {DelayEffect::kReverb, DelayEffect::kEcho}) {
        DelayEffect fx(kind);
        fx.Prepare(1, 8000);
        fx.Set(EffectParams{1, 10, 50});
        // The click buffer is 40 samples and n is 80, so the 30000 is still waiting in the line
        // when Clear runs. Left there, it would come back as 15000 at index 40 of the silence.
        std::vector<int16_t> click(40, 0);
        click[0] = 30000;
        RunThrough(fx, click);
        fx.Clear();
        const std::vector<int16_t> silence(400, 0);
        EXPECT_EQ(RunThrough(fx, silence), silence) << kind;
    }
}

// Set while playing re-prepares at once with the format of the running track; Set while idle
// uses the last track's format; Release drops the line until the next Prepare or Set.
TEST(DelayEffect, SetUsesTheCurrentFormat) {
    DelayEffect fx(DelayEffect::kEcho);
    fx.Prepare(2, 44100);
    EXPECT_EQ(fx.LineLength(), 0);   // disabled by default
    fx.Set(EffectParams{1, 100, 50});
    EXPECT_EQ(fx.LineLength(), 8821);
    std::vector<int16_t> in(8820 * 2, 0);
    in[0] = 10000;
    EXPECT_EQ(RunThrough(fx, in)[8820], 5000);

    fx.Release();
    EXPECT_EQ(fx.LineLength(), 0);
    EXPECT_EQ(RunThrough(fx, in), in);
    // Set alone rebuilds the line here, because the format outlives Release: 2 * 44100 * 50 / 1000
    // + 1 = 4411.
    fx.Set(EffectParams{1, 50, 50});
    EXPECT_EQ(fx.LineLength(), 4411);
}

TEST(DelayEffect, ChunkedProcessingMatchesOneCall) {
    std::mt19937 rng(2);
    std::vector<int16_t> in(44100);
    for (auto& v : in) v = static_cast<int16_t>(rng());
    for (auto kind : {DelayEffect::kReverb, DelayEffect::kEcho}) {
        DelayEffect a(kind), b(kind);
        for (auto* fx : {&a, &b}) {
            fx->Prepare(1, 22050);
            fx->Set(EffectParams{1, 75, 30});
        }
        // The piece sizes start 2, 18, 130, 914, 402, 2818 and stay even and between 2 and 6000
        // bytes, so no sample is split and the history has to carry over many uneven borders.
        const auto whole = RunThrough(a, in);
        // Varied sizes of whole samples.
        const auto pieces = test::RunInChunks(b, in, 2, [](size_t c) { return ((c * 7 + 2) % 6000 + 2) & ~size_t(1); });
        EXPECT_EQ(pieces, whole) << kind;
    }
}

}  // namespace
}  // namespace tl
