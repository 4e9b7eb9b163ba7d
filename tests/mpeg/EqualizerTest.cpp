/*
 * Checks the equaliser from its arithmetic up to decoded sound. The first tests turn a settings
 * record into 32 subband gains, where 2^28 stands for 1.0, and compare them with exact integers;
 * the next scale sample arrays with such gains. The later ones decode MPEG fixtures with a record
 * and compare samples or loudness, at the end while a second thread keeps changing the record.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "MpegTestUtil.h"
#include "effects/Equalizer.h"
#include "sources/mpeg/MpegMeasure.h"

namespace tl {
namespace {

// Sets only enabled, so the tests count on a default record that holds 31, the 0 dB setting, in
// preamp and bands.
EqualizerSettings Neutral(bool enabled) {
    EqualizerSettings s;
    s.enabled = enabled ? 1 : 0;
    return s;
}

TEST(Equalizer, NeutralSettingsAreExactlyUnity) {
    EXPECT_EQ(EqualizerDb(31), 0.0);
    for (int32_t g : ComputeSubbandGains(Neutral(true))) EXPECT_EQ(g, 0x10000000);
    EXPECT_EQ(PreampGain256(31), 256);
}

TEST(Equalizer, GainsFollowTheSliderRules) {
    // Preamp 0 and band 0 ask for +40 dB: limited to +18 dB.
    EqualizerSettings s = Neutral(true);
    s.preamp = 0;
    s.bands[0] = 0;
    auto g = ComputeSubbandGains(s);
    // With 28 fraction bits a signed 32-bit gain must stay below 8.0, about 18.06 dB. Even +20 dB
    // would need 10 * 2^28 = 2684354560, which does not fit.
    EXPECT_EQ(g[0], 2132258619);   // trunc(10^0.9 * 2^28 + 0.5)
    // Band 64: -20.63 dB, no lower limit.
    s = Neutral(true);
    s.bands[9] = 64;
    g = ComputeSubbandGains(s);
    for (int i = 20; i < 32; ++i) EXPECT_EQ(g[i], 24951338) << i;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(g[i], 0x10000000) << i;
    // Band and preamp add: +20 dB and -19.37 dB.
    s = Neutral(true);
    s.bands[0] = 0;
    s.preamp = 62;
    // The limit applies to the sum: 20 - 19.37 = 0.63 dB, and 288792500 / 2^28 = 1.0758. Limiting
    // the band to +18 dB first would end below unity.
    EXPECT_EQ(ComputeSubbandGains(s)[0], 288792500);
}

TEST(Equalizer, EachBandCoversItsSubbands) {
    // The closing 32 is an end mark, so firstSubband[band + 1] also works for band 9. Band 7, for
    // example, covers subbands 8 to 11.
    const int firstSubband[11] = {0, 1, 2, 3, 4, 5, 6, 8, 12, 20, 32};
    for (int band = 0; band < 10; ++band) {
        EqualizerSettings s = Neutral(true);
        s.bands[band] = 0;
        const auto g = ComputeSubbandGains(s);
        for (int i = 0; i < 32; ++i) {
            const bool inBand = i >= firstSubband[band] && i < firstSubband[band + 1];
            EXPECT_EQ(g[i], inBand ? 2132258619 : 0x10000000) << "band " << band << " subband " << i;
        }
    }
}

TEST(Equalizer, PreampGainForPcm) {
    // The PCM gain follows its own scale: 0 gives the full 10 * 256 without the +18 dB limit, and
    // 62 gives 25, where -19.37 dB would be about 27. Values below 0 act like 0, but high ones
    // fall until the gain truncates to 0.
    const struct { int32_t preamp, gain; } cases[] = {{0, 2560}, {31, 256}, {62, 25}, {64, 22}, {-500, 2560}, {1000, 0}};
    for (const auto& c : cases) EXPECT_EQ(PreampGain256(c.preamp), c.gain) << c.preamp;
}

TEST(Equalizer, ScalingSaturatesInsteadOfWrapping) {
    static int32_t sb[2][36][32];
    for (int ch = 0; ch < 2; ++ch)
        for (int r = 0; r < 36; ++r)
            for (int i = 0; i < 32; ++i) sb[ch][r][i] = (i % 2) ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    sb[0][0][2] = 0x01000000;   // 1/16: 7.94 times that still fits
    EqualizerSettings max = Neutral(true);
    max.preamp = 0;
    for (int32_t& b : max.bands) b = 0;
    const auto g = ComputeSubbandGains(max);
    ScaleSubbands(sb, 2, 36, g.data());
    EXPECT_EQ(sb[0][0][1], std::numeric_limits<int32_t>::max());
    EXPECT_EQ(sb[0][0][0], std::numeric_limits<int32_t>::min());
    EXPECT_EQ(sb[1][35][31], std::numeric_limits<int32_t>::max());
    EXPECT_EQ(sb[0][0][2], static_cast<int32_t>((int64_t{0x01000000} * g[2]) >> 28));
}

TEST(Equalizer, NeutralScalingLeavesEverySampleAlone) {
    static int32_t sb[2][36][32];
    static int32_t copy[2][36][32];
    uint32_t x = 12345;
    for (int ch = 0; ch < 2; ++ch)
        for (int r = 0; r < 36; ++r)
            for (int i = 0; i < 32; ++i) sb[ch][r][i] = copy[ch][r][i] = static_cast<int32_t>(x = x * 1664525u + 1013904223u);
    const auto g = ComputeSubbandGains(Neutral(true));
    ScaleSubbands(sb, 2, 36, g.data());
    EXPECT_EQ(std::memcmp(sb, copy, sizeof sb), 0);
}

std::vector<int16_t> Decode(const EqualizerSettings& eq, const char* file = "cbr128.mp3") {
    const std::string path = mpegtest::MpegFixture(file);
    return mpegtest::DecodeFresh(test::ReadBytes(path), mpegtest::MeasuredFormat(path, false), eq);
}

// An empty vector makes this 0 / 0, so the result is NaN and not silence.
double Rms(const std::vector<int16_t>& v) {
    double sq = 0;
    for (int16_t s : v) sq += double(s) * s;
    return std::sqrt(sq / double(v.size()));
}

TEST(Equalizer, NeutralEnabledDecodesExactlyAsDisabled) {
    for (const char* file : {"cbr128.mp3", "mpeg2-22k.mp3", "layer2.mp2"}) {
        EXPECT_EQ(Decode(Neutral(true), file), Decode(Neutral(false), file)) << file;
    }
}

TEST(Equalizer, BandsAndPreampActOnTheDecodedSound) {
    const auto plain = Decode(Neutral(false));
    EqualizerSettings cut = Neutral(true);
    cut.preamp = 62;   // -19.4 dB on everything
    const double ratio = Rms(Decode(cut)) / Rms(plain);
    EXPECT_NEAR(20 * std::log10(ratio), -19.37, 0.5);
    // The same record disabled does nothing.
    cut.enabled = 0;
    EXPECT_EQ(Decode(cut), plain);
    // Cutting only the top band changes the sound but keeps most of its energy (the tones are low).
    EqualizerSettings top = Neutral(true);
    top.bands[9] = 64;
    const auto topCut = Decode(top);
    EXPECT_NE(topCut, plain);
    EXPECT_GT(Rms(topCut) / Rms(plain), 0.8);
}

// The user-interface thread changes the gains while the decode thread applies them.
TEST(Equalizer, SettingWhileDecodingIsSafe) {
    const std::string path = mpegtest::MpegFixture("vbr.mp3");
    FileReader f;
    MpegLength m;
    ASSERT_TRUE(f.Open(mpegtest::U16(path)));
    ASSERT_TRUE(MeasureByEstimate(f, m));
    const auto bytes = test::ReadBytes(path);
    MpegDecoderHolder holder;
    std::atomic<bool> done{false};
    std::thread ui([&] {
        EqualizerSettings s = Neutral(true);
        for (int i = 0; !done.load(); ++i) {
            // The remainders keep the index in 0..9 and the slider in 0..64; i = 70 sets band 0 to
            // 5. The other bands keep their last values.
            s.bands[i % 10] = i % 65;
            holder.SetEqualizer(s);
            (void)holder.GetEqualizer();
        }
    });
    // The other thread does not pause between rounds, so its calls can also arrive while the
    // decoder is being created or released.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(holder.Create(m.format.channels));
        const auto pcm = mpegtest::DecodeBytes(bytes, m.format, holder);
        EXPECT_EQ(pcm.size(), size_t(41) * 1152 * 2);
        holder.Release();
    }
    // The flag has to be set before the join, because the thread's loop ends on nothing else.
    done = true;
    ui.join();
}

}  // namespace
}  // namespace tl
