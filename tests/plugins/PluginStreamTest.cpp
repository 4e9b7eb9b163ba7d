// Internet radio whose content only a decoder plug-in knows, from a scripted server on
// 127.0.0.1: the engine offers the first bytes to the stream plug-ins after its own formats
// refused them, plays what the taker decodes (at 16 bits, whatever it reported), applies the
// preamp unless the plug-in runs the equaliser itself, ends with the error flag when it fails,
// and closes the plug-in's stream when the playback ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/PlayerEngine.h"
#include "sources/Formats.h"
#include "sources/other/PluginHost.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/plugins/PluginFolder.h"
#include "tests/stream/ScriptServer.h"

namespace tl::test {
namespace {

using namespace std::chrono_literals;

// The bytes a stream plug-in takes: its mark, then nothing the built-in formats recognise.
std::string OfferedBytes() {
    std::string first(4096, '\0');
    first.replace(0, 4, "TLST");
    return first;
}

// 16-bit PCM that is never silent (nothing in the path may mistake it for a gap).
Bytes Pcm(int channels, int frames) {
    Bytes out;
    for (int i = 0; i < frames * channels; ++i) {
        const auto v = static_cast<int16_t>(1000 + (i * 37) % 9000);
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return out;
}

std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A station that sends the body after an ICY head and then closes.
std::unique_ptr<ScriptServer> Station(std::string body) {
    return std::make_unique<ScriptServer>([body = std::move(body)](ServerConn& c) {
        c.Send(Head("ICY 200 OK", {"Content-Type: application/octet-stream"}) + body);
    });
}

// The engine with the built-in formats and the plug-ins of one folder, playing into a WAV file.
struct Radio {
    Radio(const PluginFolder& folder, const std::string& wav)
        : table(MakeTable(folder.path())), harness(table, WavFactory(wav, true)) {}
    static FormatTable MakeTable(const std::string& dir) {
        FormatTable t = BuiltInFormats();
        t.loadPlugins = [dir](DecoderClient& client) { return std::make_unique<PluginHost>(dir, client); };
        return t;
    }
    PlayerEngine& engine() { return harness.engine(); }
    // Plays the station to its end; the Stopped message's error flag (-1: it never stopped).
    intptr_t Play(const ScriptServer& station) {
        if (!engine().OpenUrl(U16(station.Url()))) return -1;
        if (!engine().Play()) return -1;
        return harness.WaitStopped(30s);
    }
    FormatTable table;
    Harness harness;
};

TEST(PluginStreamPlayback, AStationOnlyAPluginKnowsPlaysThroughItsStreamDecoder) {
    PluginFolder folder;
    folder.Add("a-files", "good", "flags=1\n");
    // Reports 8 bits per sample: streams still go out at 16, which it must deliver.
    folder.Add("b-stream", "good", "flags=2\nstreamExact=1\nstreamBits=8\nchannels=1\nrate=22050\nkbps=64\n");
    folder.Add("c-stream", "good", "flags=2\nstreamExact=1\n");
    const Bytes pcm = Pcm(1, 22050 * 2);
    auto station = Station(OfferedBytes() + AsString(pcm));
    TempDir dir("plugin-stream");
    const std::string wav = dir.Path("out.wav");
    {
        Radio radio(folder, wav);
        EXPECT_EQ(radio.Play(*station), 0);
        EXPECT_EQ(radio.engine().GetSourceType(), kSourceStream);
    }
    const WavFile out = ReadWav(wav);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.channels, 1);
    EXPECT_EQ(out.rate, 22050);
    EXPECT_EQ(out.bits, 16);
    // Everything after the offered bytes, in order, nothing lost or added.
    ASSERT_EQ(out.data.size(), pcm.size());
    EXPECT_TRUE(out.data == pcm);

    EXPECT_EQ(folder.Count("a-files", "openStream"), 0);   // not a stream plug-in
    EXPECT_EQ(folder.Log("b-stream").front(), "mapGetDecoder");
    EXPECT_EQ(folder.Count("b-stream", "openStream 4096"), 1);
    EXPECT_EQ(folder.Count("c-stream", "openStream"), 0);   // the first taker wins
    EXPECT_GT(folder.Count("b-stream", "decodeStream"), 0);
    EXPECT_EQ(folder.Count("b-stream", "closeStream"), 1);
}

TEST(PluginStreamPlayback, ThePreampAppliesUnlessThePluginRunsTheEqualizer) {
    const struct {
        const char* flags;
        bool scaled;
    } cases[] = {{"2", true}, {"6", false}};   // PLUGIN_STREAM, then with PLUGIN_OWN_EQ
    const Bytes pcm = Pcm(2, 44100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        PluginFolder folder;
        folder.Add("stream", "good", std::string("flags=") + c.flags + "\nstreamExact=1\n");
        auto station = Station(OfferedBytes() + AsString(pcm));
        TempDir dir("plugin-stream-eq");
        const std::string wav = dir.Path("out.wav");
        {
            Radio radio(folder, wav);
            EqualizerSettings eq;
            eq.enabled = true;
            eq.preamp = 0;   // the lowest preamp: well below unity
            radio.engine().SetEqualizer(eq);
            EXPECT_EQ(radio.Play(*station), 0);
        }
        const WavFile out = ReadWav(wav);
        ASSERT_TRUE(out.ok);
        ASSERT_EQ(out.data.size(), pcm.size());
        EXPECT_EQ(out.data != pcm, c.scaled);
    }
}

TEST(PluginStreamPlayback, APluginThatFailsEndsThePlaybackWithTheErrorFlag) {
    PluginFolder folder;
    folder.Add("stream", "good", "flags=2\nstreamExact=1\nstreamFailAfter=3\n");
    auto station = Station(OfferedBytes() + AsString(Pcm(2, 44100 * 2)));
    TempDir dir("plugin-stream-fail");
    Radio radio(folder, dir.Path("out.wav"));
    EXPECT_EQ(radio.Play(*station), 1);
    std::u16string reason;
    EXPECT_TRUE(radio.engine().GetStreamError(reason));
    EXPECT_EQ(folder.Count("stream", "decodeStream"), 4);
    EXPECT_EQ(folder.Count("stream", "closeStream"), 1);
}

TEST(PluginStreamPlayback, BytesNoPluginTakesAreAnError) {
    PluginFolder folder;
    folder.Add("stream", "good", "flags=2\nstreamExact=1\n");
    std::string junk(4096 * 4, '\x11');
    junk.replace(0, 4, "JUNK");
    auto station = Station(junk);
    TempDir dir("plugin-stream-junk");
    Radio radio(folder, dir.Path("out.wav"));
    EXPECT_EQ(radio.Play(*station), 1);
    EXPECT_EQ(folder.Count("stream", "openStream 4096"), 1);   // asked, and declined
    EXPECT_EQ(folder.Count("stream", "decodeStream"), 0);
}

}  // namespace
}  // namespace tl::test
