// Internet radio whose content only a decoder plug-in knows, from a scripted server on
// 127.0.0.1: the engine offers the first bytes to the stream plug-ins after its own formats
// refused them, plays what the taker decodes (at 16 bits, whatever it reported), applies the
// preamp unless the plug-in runs the equaliser itself, ends with the error flag when it fails,
// and closes the plug-in's stream when the playback ends. A station that drops us mid-stream is
// connected again and its new first bytes offered to the plug-in anew; one that comes back in
// another format, or not at all, ends the playback.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/PlayerEngine.h"
#include "sources/Formats.h"
#include "sources/other/PluginHost.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/plugins/PluginFolder.h"
#include "tests/stream/ScriptServer.h"

namespace tl::test {
namespace {

using namespace std::chrono_literals;

// The bytes a stream plug-in takes: its mark, then nothing the built-in formats recognise. A
// label after the mark shows in the plug-in's log, so a test can tell which connection it got.
std::string OfferedBytes(const std::string& label = "") {
    std::string first(4096, '\0');
    first.replace(0, 4 + label.size(), "TLST" + label);
    return first;
}

// 16-bit PCM that is never silent (nothing in the path may mistake it for a gap); samples run
// from base to base + 8999, so two bodies with bases far apart never match by chance.
Bytes Pcm(int channels, int frames, int base = 1000) {
    Bytes out;
    for (int i = 0; i < frames * channels; ++i) {
        const auto v = static_cast<int16_t>(base + (i * 37) % 9000);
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

// --- a station that drops the connection mid-stream

// Small buffers keep the bodies small. The first connection sends exactly the blocks the
// prebuffer needs once two went to the offer, so all of it is buffered when playback starts and
// the device runs dry only once it has all been decoded, never while the rest is on its way.
constexpr int kBlocks = 16;
constexpr int kPrebuffer = 8;
constexpr size_t kBlockBytes = 2048;

// The PCM after the first connection's offered bytes: stereo at 44.1 kHz, one whole device
// buffer (16 KB at that format).
Bytes BeforeTheDrop() { return Pcm(2, static_cast<int>(kPrebuffer * kBlockBytes / 4)); }
// A later connection's PCM: fewer blocks than the prebuffer, so its wait ends at its end and the
// station ends there too.
Bytes AfterTheDrop() { return Pcm(2, static_cast<int>(4 * kBlockBytes / 4), -12000); }

std::string StationHead() {
    return Head("ICY 200 OK", {"icy-name:Flaky FM", "Content-Type: application/octet-stream"});
}

struct DroppedRun {
    intptr_t stopped = -1;   // the Stopped message's error flag (-1: it never stopped)
    std::vector<std::pair<int, intptr_t>> states;
    bool streamError = false;
    std::chrono::steady_clock::duration took{};
    int connections = 0;
    WavFile out;
    std::vector<std::string> opensAndCloses;   // the plug-in's openStream and closeStream, in order
    std::vector<std::string> afterLastOpen;    // its stream calls after its last openStream
};

// Plays a station that announced itself (so a dry device connects again), whose first
// connection offers "one" and BeforeTheDrop() and then falls silent without hanging up; later
// connections run `comeback`. The plug-in has `settings` on top of an exact stereo stream
// decoder.
DroppedRun PlayDroppingStation(const std::string& settings, std::function<void(ServerConn&)> comeback) {
    PluginFolder folder;
    folder.Add("stream", "good", "flags=2\nstreamExact=1\nchannels=2\nrate=44100\n" + settings);
    const std::string first = StationHead() + OfferedBytes("one") + AsString(BeforeTheDrop());
    ScriptServer station([&](ServerConn& c) {
        if (c.Index() > 0) return comeback(c);
        c.Send(first);
        c.Pause(20s);   // cut short when the client hangs up
    });
    TempDir dir("plugin-stream-drop");
    const std::string wav = dir.Path("out.wav");
    DroppedRun run;
    {
        Radio radio(folder, wav);
        StreamingOptions o;
        radio.engine().GetStreamingOptions(o);
        o.blockCount = kBlocks;
        o.prebufferCount = kPrebuffer;
        EXPECT_TRUE(radio.engine().SetStreamingOptions(o));
        const auto t0 = std::chrono::steady_clock::now();
        run.stopped = radio.Play(station);
        run.took = std::chrono::steady_clock::now() - t0;
        run.states = radio.harness.States();
        std::u16string reason;
        run.streamError = radio.engine().GetStreamError(reason);
        run.connections = station.Connections();
    }
    run.out = ReadWav(wav);
    for (const std::string& line : folder.Log("stream")) {
        if (line.starts_with("openStream")) run.afterLastOpen.clear();
        else if (line.find("Stream") != std::string::npos) run.afterLastOpen.push_back(line);
        if (line.starts_with("openStream") || line == "closeStream") run.opensAndCloses.push_back(line);
    }
    return run;
}

TEST(PluginStreamReconnect, AStationThatComesBackInTheSameFormatPlaysOnThroughANewOffer) {
    const Bytes b = AfterTheDrop();
    const DroppedRun run = PlayDroppingStation("", [&](ServerConn& c) {
        c.Send(StationHead() + OfferedBytes("two") + AsString(b));
    });
    EXPECT_EQ(run.stopped, 0);
    EXPECT_EQ(run.states, (std::vector<std::pair<int, intptr_t>>{
                              {kPreparing, 0}, {kPlaying, 0}, {kPreparing, 0}, {kPlaying, 0}, {kStopped, 0}}));
    EXPECT_EQ(run.connections, 2);
    // The new connection's first bytes went to the plug-in, in place of the old stream.
    EXPECT_EQ(run.opensAndCloses, (std::vector<std::string>{"openStream 4096 one", "closeStream",
                                                            "openStream 4096 two", "closeStream"}));
    ASSERT_TRUE(run.out.ok);
    EXPECT_EQ(run.out.channels, 2);
    EXPECT_EQ(run.out.rate, 44100);
    // All of the first connection's audio, then every byte after the new offer, in order.
    Bytes both = BeforeTheDrop();
    both.insert(both.end(), b.begin(), b.end());
    ASSERT_EQ(run.out.data.size(), both.size());
    EXPECT_TRUE(run.out.data == both);
}

TEST(PluginStreamReconnect, AStationThatComesBackInAnotherFormatEndsThePlayback) {
    const struct {
        const char* settings;
    } cases[] = {{"laterRate=22050\n"}, {"laterChannels=1\n"}};
    const Bytes b = AfterTheDrop();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        const DroppedRun run = PlayDroppingStation(c.settings, [&](ServerConn& conn) {
            conn.Send(StationHead() + OfferedBytes("two") + AsString(b));
        });
        // The station ends as if it had ended: what was played stays, nothing is an error.
        EXPECT_EQ(run.stopped, 0);
        ASSERT_FALSE(run.states.empty());
        EXPECT_EQ(run.states.back(), (std::pair<int, intptr_t>{kStopped, 0}));
        EXPECT_FALSE(run.streamError);
        EXPECT_EQ(run.opensAndCloses, (std::vector<std::string>{"openStream 4096 one", "closeStream",
                                                                "openStream 4096 two", "closeStream"}));
        // Nothing of the new format was decoded into the device opened for the old one.
        EXPECT_EQ(run.afterLastOpen, (std::vector<std::string>{"closeStream"}));
        ASSERT_TRUE(run.out.ok);
        EXPECT_EQ(run.out.channels, 2);
        EXPECT_EQ(run.out.rate, 44100);
        EXPECT_TRUE(run.out.data == BeforeTheDrop()) << run.out.data.size() << " bytes";
    }
}

TEST(PluginStreamReconnect, AStationThatNeverComesBackEndsWithTheErrorFlag) {
    const struct {
        const char* what;
        std::function<void(ServerConn&)> comeback;
    } cases[] = {
        {"hangs up at once", [](ServerConn&) {}},
        {"refuses", [](ServerConn& c) { c.Send(Head("HTTP/1.0 404 Not Found", {})); }},
        // The client's own limit for an answer ends this one.
        {"never answers", [](ServerConn& c) { c.Pause(30s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DroppedRun run = PlayDroppingStation("", c.comeback);
        EXPECT_EQ(run.stopped, 1);
        EXPECT_LT(run.took, 20s);
        EXPECT_EQ(run.states, (std::vector<std::pair<int, intptr_t>>{
                                  {kPreparing, 0}, {kPlaying, 0}, {kPreparing, 0}, {kStopped, 1}}));
        EXPECT_TRUE(run.streamError);
        EXPECT_EQ(run.opensAndCloses, (std::vector<std::string>{"openStream 4096 one", "closeStream"}));
        // What came before the drop was played, though the playback ended in an error.
        ASSERT_TRUE(run.out.ok);
        EXPECT_TRUE(run.out.data == BeforeTheDrop()) << run.out.data.size() << " bytes";
    }
}

}  // namespace
}  // namespace tl::test
