/*
 * Drives the bass boost with tones, noise and silence and checks the output against exact samples,
 * level ratios or a second filter computed in doubles. SetLevel stores the strength and Design
 * builds the filter for a channel count and rate; without a usable format the samples pass through
 * unchanged. The filter carries history from one call to the next, so the exact comparisons start
 * from a fresh object or call Clear. Level measurements skip the start of the output, where the
 * filter is still settling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "effects/BassBoost.h"
#include "tests/effects/Pcm.h"

namespace tl {
namespace {

using test::PeakAbs;
using test::Sine;
using test::RunThrough;

// Sets the level before the design, so Design must pick up a level stored while no format was
// known.
std::unique_ptr<BassBoost> Armed(int level, int channels = 1, int rate = 44100) {
    auto bb = std::make_unique<BassBoost>();
    bb->SetLevel(level);
    bb->Design(channels, rate);
    return bb;
}

TEST(BassBoost, LevelIsLimited) {
    struct Case { int in, stored; };
    for (const Case c : {Case{25, 20}, Case{-3, 0}, Case{20, 20}, Case{0, 0}, Case{7, 7}}) {
        BassBoost bb;
        bb.SetLevel(c.in);
        EXPECT_EQ(bb.GetLevel(), c.stored) << c.in;
    }
}

// The comparison is exact in both sample widths, so level zero may not even round. The 8-bit
// values include both ends of the range and the midpoint, 128.
TEST(BassBoost, LevelZeroPassesUnchanged) {
    auto bb = Armed(0);
    const auto in = Sine(60, 30000, 44100, 4410);
    EXPECT_EQ(RunThrough(*bb, in), in);
    std::vector<uint8_t> b8 = {0, 1, 128, 200, 255};
    bb->Process(8, b8.data(), 5);
    EXPECT_EQ(b8, (std::vector<uint8_t>{0, 1, 128, 200, 255}));
}

// Above the shelf only the output gain acts; below it the shelf lifts by half a decibel a step.
TEST(BassBoost, ToneLevels) {
    struct Case { int level; double hz; double amplitude; double lowRatio, highRatio; };
    // The gain is 10^(-0.02 * level): level 20 gives 0.398, cut to 39 %, and level 10 gives 0.631,
    // cut to 63 %. The bounds leave room for what little the shelf still does at these
    // frequencies.
    const Case cases[] = {
        {20, 1000, 32767, 0.37, 0.40},   // ~39 %
        {10, 1000, 32767, 0.60, 0.64},   // ~63 %
        {20, 5000, 32767, 0.38, 0.40},
    };
    for (const auto& c : cases) {
        auto bb = Armed(c.level);
        const auto out = RunThrough(*bb, Sine(c.hz, c.amplitude, 44100, 44100));
        const double ratio = PeakAbs(out, 22050, 44100) / c.amplitude;
        EXPECT_GE(ratio, c.lowRatio) << c.level << " " << c.hz;
        EXPECT_LE(ratio, c.highRatio) << c.level << " " << c.hz;
    }
}

TEST(BassBoost, FiftyHertzGetsAboutTenDecibels) {
    auto bb = Armed(20);
    // Low enough that a lift of about 10 dB, roughly to 6300, stays far from clipping, which would
    // spoil the measurement.
    const double amplitude = 2000;
    const auto out = RunThrough(*bb, Sine(50, amplitude, 44100, 44100));
    // Dividing by the 39 % output gain leaves the lift of the shelf alone.
    const double beforeGain = PeakAbs(out, 22050, 44100) / 0.39;
    const double db = 20.0 * std::log10(beforeGain / amplitude);
    EXPECT_GT(db, 9.5);
    EXPECT_LT(db, 11.5);

    // At full scale even a 9.5 dB lift times 0.39 would reach about 38000, so both ends of the
    // 16-bit range must be hit.
    auto loud = Armed(20);
    const auto limited = RunThrough(*loud, Sine(50, 32767, 44100, 44100));
    EXPECT_EQ(*std::max_element(limited.begin() + 22050, limited.end()), 32767);
    EXPECT_EQ(*std::min_element(limited.begin() + 22050, limited.end()), -32768);
}

// The shelf peaks about 12.5 dB up near 86 Hz; a full-scale tone there exceeds the 32-bit filter
// state, which must clip (a clean square-ish wave) rather than wrap into noise.
TEST(BassBoost, HotBassClipsInsteadOfWrapping) {
    auto bb = Armed(20);
    const auto out = RunThrough(*bb, Sine(86, 32767, 44100, 44100 * 2));
    int crossings = 0;
    for (size_t i = 44100 + 1; i < out.size(); ++i)
        if ((out[i - 1] < 0) != (out[i] < 0)) ++crossings;
    // An 86 Hz tone changes sign 172 times in the second examined. Wrapping would add many more
    // sign changes; clipping adds none.
    EXPECT_GE(crossings, 168);
    EXPECT_LE(crossings, 176);
    EXPECT_EQ(PeakAbs(out, 44100, 88200), 32768);
}

// Against an independent double-precision low shelf (the cookbook form with its alpha and a shelf
// slope S = 3): the fixed-point path may differ only by rounding.
TEST(BassBoost, MatchesADoublePrecisionShelf) {
    struct Case { int level, rate; };
    for (const Case c : {Case{2, 44100}, Case{10, 44100}, Case{20, 44100}, Case{20, 8000}, Case{13, 48000}}) {
        // The shelf gain is A squared, so level 20 gives A = 10^0.25 = 1.778 and a lift of 3.162,
        // which is 10 dB.
        const double A = std::pow(10.0, c.level / 80.0);
        const double w = 2.0 * M_PI * 140.0 / c.rate;
        const double S = 3.0;
        // With S = 3 the root stays real only while A + 1/A is below 3; at level 20 it is about
        // 2.34.
        const double alpha = std::sin(w) / 2.0 * std::sqrt((A + 1.0 / A) * (1.0 / S - 1.0) + 2.0);
        const double k = 2.0 * std::sqrt(A) * alpha, cw = std::cos(w);
        const double a0 = (A + 1) + (A - 1) * cw + k;
        const double b0 = A * ((A + 1) - (A - 1) * cw + k) / a0, b1 = 2 * A * ((A - 1) - (A + 1) * cw) / a0,
                     b2 = A * ((A + 1) - (A - 1) * cw - k) / a0, a1 = -2 * ((A - 1) + (A + 1) * cw) / a0,
                     a2 = ((A + 1) + (A - 1) * cw - k) / a0;
        // Cut to a whole percent, not rounded: level 13 gives 54.95 and so 54.
        const int gain = static_cast<int>(std::trunc(std::pow(10.0, c.level * -0.02) * 100.0));

        std::mt19937 rng(c.level);
        // Keeps the signal small because the reference below has no clipping.
        std::uniform_int_distribution<int> d(-3000, 3000);
        std::vector<int16_t> in(20000);
        for (auto& v : in) v = static_cast<int16_t>(d(rng));
        auto bb = Armed(c.level, 1, c.rate);
        const auto out = RunThrough(*bb, in);
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        int worst = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            const double x = in[i];
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1; x1 = x; y2 = y1; y1 = y;
            // Rounds down before the gain, then the integer division cuts toward zero: -10.5
            // becomes -11, and -11 * 39 / 100 is -4. The history keeps the unrounded y, so the
            // rounding does not build up in the reference.
            const int expected = static_cast<int>(std::floor(y)) * gain / 100;
            worst = std::max(worst, std::abs(expected - out[i]));
        }
        EXPECT_LE(worst, 2) << "level " << c.level << " rate " << c.rate;
    }
}

// Only the left channel carries a tone. Shared history would leak into the silent right channel or
// make the left differ from the mono run.
TEST(BassBoost, StereoChannelsKeepTheirOwnHistory) {
    auto stereo = Armed(16, 2);
    auto mono = Armed(16, 1);
    const auto left = Sine(80, 9000, 44100, 8000);
    std::vector<int16_t> inter(16000, 0);
    for (int i = 0; i < 8000; ++i) inter[2 * i] = left[i];
    const auto out = RunThrough(*stereo, inter);
    const auto ref = RunThrough(*mono, left);
    for (int i = 0; i < 8000; ++i) {
        ASSERT_EQ(out[2 * i], ref[i]) << i;
        ASSERT_EQ(out[2 * i + 1], 0) << i;
    }
}

TEST(BassBoost, EightBitFollowsSixteenBit) {
    auto b16 = Armed(20);
    auto b8 = Armed(20);
    std::vector<int16_t> in = Sine(120, 90 * 256, 44100, 8000);
    std::vector<uint8_t> bytes(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // Drops the low byte so both widths get the same signal: 1000 becomes 768, which is 3
        // steps above the middle, or byte 131.
        in[i] = static_cast<int16_t>(in[i] / 256 * 256);   // exactly representable in 8 bits
        bytes[i] = static_cast<uint8_t>(in[i] / 256 + 128);
    }
    const auto out16 = RunThrough(*b16, in);
    b8->Process(8, bytes.data(), static_cast<uint32_t>(bytes.size()));
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(int(bytes[i]) - 128, out16[i] >> 8, 1) << i;

    auto quiet = Armed(20);
    std::vector<uint8_t> silence(500, 128);
    quiet->Process(8, silence.data(), 500);
    EXPECT_EQ(silence, std::vector<uint8_t>(500, 128));
}

TEST(BassBoost, ClearDropsTheTail) {
    const auto tone = Sine(60, 20000, 44100, 4410);
    const std::vector<int16_t> silence(2000, 0);
    auto withTail = Armed(20);
    RunThrough(*withTail, tone);
    // Shows that there is a tail to drop; without this the check after Clear would prove nothing.
    EXPECT_NE(RunThrough(*withTail, silence), silence);   // the filter rings on

    auto cleared = Armed(20);
    RunThrough(*cleared, tone);
    cleared->Clear();
    EXPECT_EQ(RunThrough(*cleared, silence), silence);
}

TEST(BassBoost, Lifecycle) {
    const auto tone = Sine(1000, 32767, 44100, 22050);
    BassBoost bb;
    bb.SetLevel(20);                      // stopped: stored only
    EXPECT_EQ(RunThrough(bb, tone), tone);
    bb.Design(1, 44100);                  // the next track prepares the output
    // 39 % of full scale is about 12780. At level 10 below, 63 % gives about 20640, inside its
    // bounds.
    EXPECT_LT(PeakAbs(RunThrough(bb, tone), 11025, 22050), 13200);
    bb.SetLevel(10);                      // while playing: redesigned at once
    const int peak = PeakAbs(RunThrough(bb, tone), 11025, 22050);
    EXPECT_GT(peak, 19600);
    EXPECT_LT(peak, 21000);
    bb.ForgetFormat();                    // end of playback
    EXPECT_EQ(RunThrough(bb, tone), tone);
    bb.SetLevel(20);                      // still no format
    EXPECT_EQ(RunThrough(bb, tone), tone);
}

TEST(BassBoost, UnsupportedLayoutsPassThrough) {
    const auto in = Sine(60, 20000, 44100, 3000);
    // Too many channels, a negative rate and a negative channel count each leave the effect
    // without a filter, even at the highest level.
    for (auto [channels, rate] : {std::pair{3, 44100}, std::pair{1, -44100}, std::pair{-1, 44100}}) {
        auto bb = Armed(20, channels, rate);
        EXPECT_EQ(RunThrough(*bb, in), in) << channels << " " << rate;
    }
    auto tiny = Armed(20, 2, 1);   // a silly rate designs, but stays finite and in range
    const auto out = RunThrough(*tiny, Sine(0.3, 20000, 1, 3000, 2));
    EXPECT_EQ(out.size(), size_t(6000));
}

}  // namespace
}  // namespace tl
