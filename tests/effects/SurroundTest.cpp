/*
 * Checks the surround effect on interleaved stereo PCM, 16 and 8 bits wide, mostly against
 * worked-out sample values. Make builds an effect with its parameters set; a test then packs
 * samples into bytes, lets Process overwrite them in place, and compares the result. The expected
 * values show the channel difference widened by the rate, a gain that lowers the level, and
 * limiting to the sample range.
 */
#include <gtest/gtest.h>

#include <memory>

#include "effects/Surround.h"
#include "tests/effects/Pcm.h"

namespace tl {
namespace {

using test::ToBytes;
using test::ToSamples;

std::unique_ptr<Surround> Make(int enabled, int rate) {
    auto s = std::make_unique<Surround>();
    s->Set(EffectParams{enabled, 0, rate});
    return s;
}

// Stored rates stay within 0 to 100, so 150 reads back as 100 and -5 as 0, and a delay of 77 reads
// back as 0. Filling out with nines first shows that Get really writes each field.
TEST(Surround, SetLimitsRateAndGetReportsNoDelay) {
    struct Case { int in; int stored; };
    const Case cases[] = {{150, 100}, {100, 100}, {99, 99}, {50, 50}, {1, 1}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        Surround s;
        s.Set(EffectParams{1, 77, c.in});
        EffectParams out{9, 9, 9};
        s.Get(out);
        EXPECT_EQ(out.enabled, 1);
        EXPECT_EQ(out.delay, 0);
        EXPECT_EQ(out.rate, c.stored) << "rate in " << c.in;
    }
    Surround fresh;
    EffectParams d;
    fresh.Get(d);
    EXPECT_EQ(d.enabled, 0);
    EXPECT_EQ(d.rate, 20);
}

// At rate 20 the gain is 92 percent. 10000 against 0 differs by 10000; a fifth of that makes the
// left 12000 and the right -2000, and 92 percent of those gives 11040 and -1840.
TEST(Surround, Frames16) {
    struct Case { int rate; int16_t l, r, outL, outR; };
    const Case cases[] = {
        {20, 10000, 0, 11040, -1840},
        {20, 1000, 1000, 920, 920},          // L = R: only the level drop
        {50, -12345, -12345, -9999, -9999},  // 81 * -12345 / 100 truncates toward zero
        {20, -7, 0, -7, 0},                  // truncation toward zero, not flooring
        {100, 32767, -32768, 32767, -32768}, // limited
    };
    for (const auto& c : cases) {
        auto s = Make(1, c.rate);
        auto buf = ToBytes({c.l, c.r});
        s->Process(16, buf.data(), static_cast<uint32_t>(buf.size()));
        const auto out = ToSamples(buf);
        EXPECT_EQ(out[0], c.outL) << "rate " << c.rate << " L " << c.l << " R " << c.r;
        EXPECT_EQ(out[1], c.outR) << "rate " << c.rate << " L " << c.l << " R " << c.r;
    }
}

// Equal channels have no difference to widen, so only the gain is left to see. 20000 and -300 are
// multiples of 100, which keeps the expected division exact for any gain. Rate 0 is left out
// because it bypasses the effect.
TEST(Surround, EqualChannelsEveryRate) {
    for (int rate = 1; rate <= 100; ++rate) {
        auto s = Make(1, rate);
        const int gain = EffectGainPercent(rate);
        auto buf = ToBytes({20000, 20000, -300, -300});
        s->Process(16, buf.data(), static_cast<uint32_t>(buf.size()));
        const auto out = ToSamples(buf);
        EXPECT_EQ(out[0], gain * 20000 / 100);
        EXPECT_EQ(out[1], gain * 20000 / 100);
        EXPECT_EQ(out[2], gain * -300 / 100);
        EXPECT_EQ(out[3], gain * -300 / 100);
    }
}

// For 255 and 128 at rate 20, a fifth of the difference is 25.4. The right side floors to 102 and
// 92 percent of that gives 93; truncating would give 103 and then 94.
TEST(Surround, Frames8) {
    struct Case { int rate; uint8_t l, r, outL, outR; };
    const Case cases[] = {
        {20, 255, 128, 255, 93},   // left limited; right floors through the arithmetic shift
        {20, 128, 128, 117, 117},  // the gain acts on the offset value
        {50, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto s = Make(1, c.rate);
        uint8_t buf[2] = {c.l, c.r};
        s->Process(8, buf, 2);
        EXPECT_EQ(buf[0], c.outL) << int(c.l) << "," << int(c.r);
        EXPECT_EQ(buf[1], c.outR) << int(c.l) << "," << int(c.r);
    }
}

TEST(Surround, PassesUnchangedWhenOffOrRateZero) {
    const auto in = ToBytes({1234, -4321, 32767, -32768, 5, 6});
    for (auto [enabled, rate] : {std::pair{0, 50}, std::pair{1, 0}}) {
        auto s = Make(enabled, rate);
        auto buf = in;
        s->Process(16, buf.data(), static_cast<uint32_t>(buf.size()));
        EXPECT_EQ(buf, in);
        std::vector<uint8_t> b8 = {0, 255, 17, 200};
        s->Process(8, b8.data(), 4);
        EXPECT_EQ(b8, (std::vector<uint8_t>{0, 255, 17, 200}));
    }
}

// Three 16-bit samples are one four-byte stereo frame plus two bytes, and those two bytes must
// come back as they went in.
TEST(Surround, TrailingPartialFrameIsLeftAlone) {
    auto s = Make(1, 50);
    auto buf = ToBytes({1000, 0, 777});
    s->Process(16, buf.data(), static_cast<uint32_t>(buf.size()));
    EXPECT_EQ(ToSamples(buf)[2], 777);
}

}  // namespace
}  // namespace tl
