// The pipeline's audio sink comes from TUNELUME_GST_SINK, read when the plug-in is initialised.
#include <cmath>

#include "tests/support/Wav.h"
#include "tests/wma/OrrindecTestSupport.h"

namespace tl::test {
namespace {

using namespace std::chrono_literals;

// With a sink that writes a WAV file, what the plug-in played can be heard back: the whole file,
// a 440 Hz tone.
TEST(OrrindecSink, PlaysIntoTheSinkTheEnvironmentNames) {
    DecoderPlugin* t = OrrindecTable();
    ASSERT_NE(t, nullptr);
    const std::string file = MakeWma("tone.wma", "wmav2", 1.5);
    const std::string wav = UniqueTempPath("played.wav");
    {
        EnvScope sink;
        sink.Set("TUNELUME_GST_SINK", "audioconvert ! audio/x-raw,format=S16LE,channels=2,rate=44100 ! wavenc ! "
                                      "filesink location=" + wav);
        t->init();
    }
    const std::u16string path = Path16(file);
    PluginFormat format{};
    ASSERT_EQ(t->open(path.c_str(), &format), 1);
    ASSERT_EQ(t->start(), 1);
    EXPECT_EQ(DecodeUntilDone(t, 10s), 1);
    t->stop();
    t->close();
    t->shutdown();

    const WavFile played = ReadWav(wav);
    ASSERT_TRUE(played.ok);
    EXPECT_EQ(played.channels, 2);
    EXPECT_EQ(played.rate, 44100);
    EXPECT_EQ(played.bits, 16);
    const size_t frames = played.data.size() / 4;
    EXPECT_NEAR(static_cast<double>(frames), 1.5 * 44100, 0.05 * 44100);
    // Upward zero crossings of the left channel over the middle second: 440 of them.
    int crossings = 0;
    double energy = 0;
    int16_t previous = 0;
    for (size_t i = 44100 / 4; i < 44100 / 4 + 44100 && i < frames; ++i) {
        const int16_t s = static_cast<int16_t>(Le16(&played.data[i * 4]));
        if (previous < 0 && s >= 0) ++crossings;
        previous = s;
        energy += double(s) * s;
    }
    EXPECT_NEAR(crossings, 440, 5);
    EXPECT_GT(std::sqrt(energy / 44100), 1000.0) << "the tone is audible, not silence";
}

// A description that does not parse falls back to the default sink instead of leaving the
// plug-in without sound.
TEST(OrrindecSink, AnUnusableSinkFallsBackToTheDefault) {
    DecoderPlugin* t = OrrindecTable();
    ASSERT_NE(t, nullptr);
    {
        EnvScope sink;
        sink.Set("TUNELUME_GST_SINK", "no-such-sink-element ! fakesink");
        t->init();
    }
    const std::u16string path = Path16(MakeWma("short.wma", "wmav1", 1.0));
    PluginFormat format{};
    ASSERT_EQ(t->open(path.c_str(), &format), 1);
    EXPECT_NEAR(format.durationMs, 1000, 150);
    ASSERT_EQ(t->start(), 1);
    EXPECT_EQ(DecodeUntilDone(t, 10s), 1);
    t->close();
    t->shutdown();
}

}  // namespace
}  // namespace tl::test
