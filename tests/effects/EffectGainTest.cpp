/*
 * Pins the percentage that EffectGainPercent returns for a rate: 100 at rate 0, falling to 0 at
 * 2000, and held at 1000000 for a huge negative rate.
 */
#include <gtest/gtest.h>

#include "effects/Surround.h"

namespace tl {
namespace {

TEST(EffectGain, TableOfRates) {
    struct Case { int rate; int gain; };
    const Case cases[] = {{0, 100}, {20, 92}, {25, 90}, {50, 81}, {100, 66}, {150, 54}, {2000, 0}};
    for (const auto& c : cases) EXPECT_EQ(EffectGainPercent(c.rate), c.gain) << "rate " << c.rate;
}

TEST(EffectGain, HostileNegativeRateStaysFinite) {
    EXPECT_GT(EffectGainPercent(-100), 100);
    EXPECT_EQ(EffectGainPercent(-2000000000), 1000000);
}

}  // namespace
}  // namespace tl
