// The decoder plug-in host against small plug-ins the suite builds (TestPlugin.cpp): discovery
// and acceptance, the order of loading and unloading, files played through a plug-in, seeking,
// tags, the equaliser, plug-ins that play the sound themselves, and the stream seam.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "effects/Equalizer.h"
#include "engine/PlaybackCore.h"
#include "engine/Source.h"
#include "settings/PluginExtensions.h"
#include "settings/PluginExtensionsEngine.h"
#include "sources/Formats.h"
#include "sources/other/PluginHost.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/plugins/PluginFolder.h"

namespace tl::test {
namespace {

using namespace std::chrono_literals;

// The built-in formats with the plug-ins of one folder: the table outlives its engines.
struct Player {
    // The default device makes no file or count to inspect; tests that check the PCM pass a
    // WavFactory, and those that count device calls pass Counting.
    explicit Player(const PluginFolder& folder, WaveOutput::DeviceFactory factory = NullFactory())
        : table(MakeTable(folder.path())), harness(table, std::move(factory)) {}
    static FormatTable MakeTable(const std::string& dir) {
        FormatTable t = BuiltInFormats();
        // The lambda copies dir because the engine calls it after MakeTable has returned, when the
        // reference parameter may no longer name a live string.
        t.loadPlugins = [dir](DecoderClient& client) { return std::make_unique<PluginHost>(dir, client); };
        return t;
    }
    PlayerEngine& engine() { return harness.engine(); }
    // Members are built in declaration order and destroyed in reverse, so table has to stay above
    // harness: the harness is constructed from it and must be gone first at the end.
    FormatTable table;
    Harness harness;
};

// Reads the name through the plug-in's own getName into a zeroed buffer, so a plug-in that writes
// nothing gives an empty string. Each UTF-16 unit is cut to one char, which is enough for the
// ASCII names used here, and the loop relies on a zero inside the buffer.
std::string NameOf(const DecoderPlugin* p) {
    char16_t buf[DECODER_PLUGIN_TEXT_CHARS] = {};
    p->getName(buf);
    std::string out;
    for (const char16_t* c = buf; *c; ++c) out += static_cast<char>(*c);
    return out;
}

// Walks the engine's list by index, so the result also shows the order in which the plug-ins were
// kept.
std::vector<std::string> Names(const PlayerEngine& e) {
    std::vector<std::string> out;
    for (int i = 0; i < e.GetPluginCount(); ++i) out.push_back(NameOf(e.GetPlugin(i)));
    return out;
}

// Compares whole lines: "seek 1234" would not match a logged "seek 1234 -> 1234", so callers have
// to spell out the plug-in's answer as well.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Waits (generously) until pred holds.
bool Eventually(const std::function<bool()>& pred, std::chrono::milliseconds most = 10s) {
    const auto end = std::chrono::steady_clock::now() + most;
    // The condition is tested before the deadline, so one that already holds returns without
    // sleeping, and one that comes true during the last sleep still counts.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// --- discovery and acceptance

TEST(PluginDiscovery, AnEmptyFolderLeavesThePlayerWorking) {
    PluginFolder folder;
    Player p(folder);
    EXPECT_EQ(p.engine().GetPluginCount(), 0);
    // With a count of 0 even index 0 is past the end; both sides of the range must give null, not
    // an entry.
    EXPECT_EQ(p.engine().GetPlugin(0), nullptr);
    EXPECT_EQ(p.engine().GetPlugin(-1), nullptr);
    EXPECT_FALSE(p.engine().OpenFile(U16(folder.File("song.tlt"))));
    // A built-in format still plays.
    const std::string wav = UniqueTempPath("plain.wav");
    WriteBytes(wav, PcmWav(2, 8000, 16, Sine16(2, 8000, 800, 440)));
    ASSERT_TRUE(p.engine().OpenFile(U16(wav)));
    EXPECT_EQ(p.engine().GetSourceType(), kSourceWav);
    ASSERT_TRUE(p.engine().Play());
    EXPECT_EQ(p.harness.WaitStopped(), 0);
}

TEST(PluginDiscovery, RefusedLibrariesAreFreedAndNeverListed) {
    struct Case {
        const char* variant;
        bool entryCalled;   // the library was a plug-in candidate at all
    };
    // Only the first variant is turned away without mapGetDecoder being called. The other four run
    // it and are refused afterwards, and the log check below tells the two apart.
    for (const Case c : {Case{"noentry", false}, Case{"nulltable", true}, Case{"version256", true},
                         Case{"type1", true}, Case{"nulldecodestream", true}}) {
        PluginFolder folder;
        // The library declares an extension so that the empty list below means something: had it
        // been accepted, tlt would be in it.
        folder.Add("refused", c.variant, "name=Refused\next=tlt|Test\n");
        {
            // The inner scope destroys the player before the log is read, so a shutdown sent
            // during teardown would be caught too.
            Player p(folder);
            EXPECT_EQ(p.engine().GetPluginCount(), 0) << c.variant;
            EXPECT_FALSE(p.engine().OpenFile(U16(folder.File("a.tlt")))) << c.variant;
            EXPECT_FALSE(p.engine().IsPlayableFile(U16(folder.File("b.tlt")))) << c.variant;
            EXPECT_TRUE(DeclaredPluginExtensions(p.engine()).empty()) << c.variant;
        }
        // Refused before init, so never shut down either.
        const auto log = folder.Log("refused");
        EXPECT_EQ(Contains(log, "mapGetDecoder"), c.entryCalled) << c.variant;
        EXPECT_FALSE(Contains(log, "init")) << c.variant;
        EXPECT_FALSE(Contains(log, "shutdown")) << c.variant;
    }
}

TEST(PluginDiscovery, OnlyLibrariesNamedSoAmongOtherFilesAreLoadedInByteOrder) {
    PluginFolder folder;
    // Byte order: upper case before lower case, whatever the locale says.
    folder.Add("b", "good", "name=b\n");
    folder.Add("B", "good", "name=B\n");
    folder.Add("a", "good", "name=a\n");
    // In byte order C falls between B and a, so this refusal happens in the middle of the list and
    // must not disturb the neighbours or leave a gap.
    folder.Add("C", "type1", "name=C\n");
    folder.AddFile("junk.so", "not a library at all");
    folder.AddDir("folder.so");
    folder.Add("unused", "good", "name=unused\n");
    // The file is a working plug-in, but its name now ends in .1, so it has to be left out by name
    // alone.
    std::filesystem::rename(folder.path() + "/unused.so", folder.path() + "/unused.so.1");
    {
        // The shutdown lines expected below are written when this player goes away, so its scope
        // must close before the logs are gathered.
        Player p(folder);
        EXPECT_EQ(Names(p.engine()), (std::vector<std::string>{"B", "a", "b"}));
    }
    // init and the one flag read at load in list order; shutdown in the same order at the end.
    std::vector<std::string> order;
    // AllLog puts the library's name in front of each line, which makes calls comparable across
    // plug-ins. The filter drops calls this test says nothing about; a line from C would still
    // pass it and fail the comparison.
    for (const auto& l : folder.AllLog())
        if (l.find(": init") != std::string::npos || l.find(": getFlags") != std::string::npos ||
            l.find(": shutdown") != std::string::npos)
            order.push_back(l);
    EXPECT_EQ(order, (std::vector<std::string>{"B: init", "B: getFlags", "a: init", "a: getFlags", "b: init",
                                               "b: getFlags", "B: shutdown", "a: shutdown", "b: shutdown"}));
}

TEST(PluginDiscovery, AFolderOthersMayWriteToIsNotLoadedFrom) {
    PluginFolder folder;
    folder.Add("p", "good", "name=p\n");
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
    EXPECT_TRUE(PluginCandidates(folder.path()).empty());
    // Taking the write permission back makes the same library a candidate again, which shows that
    // the folder's mode was the reason and not the library.
    ASSERT_EQ(chmod(folder.path().c_str(), 0700), 0);
    EXPECT_EQ(PluginCandidates(folder.path()).size(), 1u);
    // A library others may rewrite is left out on its own.
    ASSERT_EQ(chmod((folder.path() + "/p.so").c_str(), 0757), 0);
    EXPECT_TRUE(PluginCandidates(folder.path()).empty());
    // Never a relative folder (the working folder).
    EXPECT_TRUE(PluginCandidates(".").empty());
    EXPECT_TRUE(PluginCandidates("").empty());
}

TEST(PluginDiscovery, TheProductionFolderIsTheProgramsOwn) {
    // On Linux this link leads to the running binary, so the expected folder does not depend on
    // the working folder the tests were started from.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(ProgramPluginFolder(), exe.parent_path().string());
}

// --- extensions

TEST(PluginExtensionList, FirstClaimWinsOpenAndTheListHoldsEachExtensionOnce) {
    PluginFolder folder;
    // The entries cover three cases: a new extension, one that a built-in format already has, and
    // an empty one.
    folder.Add("p1", "good", "name=first\next=tlt|Test files\next=MP3|Not ours\next=|empty\n");
    folder.Add("p2", "good", "name=second\next=TLT|Same again\next=xyz|Other\n");
    Player p(folder);
    const auto declared = DeclaredPluginExtensions(p.engine());
    // The declared list drops the empty entry but keeps spelling, order and repeats. The list
    // built from it then loses MP3, which is built in, and TLT, which equals tlt when case is
    // ignored, leaving tlt and xyz.
    EXPECT_EQ(declared, (std::vector<std::u16string>{u"tlt", u"MP3", u"TLT", u"xyz"}));
    EXPECT_EQ(BuildPluginExtensionList(declared, FormatExtensions(p.engine().Formats())),
              (std::vector<std::u16string>{u"tlt", u"xyz"}));

    folder.ClearLogs();
    ASSERT_TRUE(p.engine().OpenFile(U16(folder.File("song.tlt"))));
    EXPECT_EQ(p.engine().GetSourceType(), kSourcePlugin);
    // The space after "open" keeps openStream lines out of the count.
    EXPECT_EQ(folder.Count("p1", "open "), 1);
    EXPECT_EQ(folder.Count("p2", "open "), 0);
}

TEST(PluginProbe, CanOpenOfFilePluginsIsAskedAfterTheBuiltInProbes) {
    PluginFolder folder;
    // This plug-in comes first and would accept the name, so it would be asked first if the
    // missing 0x1 flag did not keep it out.
    folder.Add("a-tags", "good", "flags=0x10\naccept=.tlt\n");   // not offered files
    folder.Add("b-files", "good", "flags=1\naccept=.tlt\n");
    Player p(folder);
    // By name: the file need not even exist for the plug-in's own test.
    EXPECT_TRUE(p.engine().IsPlayableFile(U16(folder.path() + "/missing.TLT")));
    EXPECT_FALSE(p.engine().IsPlayableFile(U16(folder.File("x.nope"))));
    EXPECT_EQ(folder.Count("a-tags", "canOpen"), 0);
    // One call for missing.TLT, which it accepts, and one for x.nope, which it declines.
    EXPECT_EQ(folder.Count("b-files", "canOpen"), 2);

    folder.ClearLogs();
    const std::string wav = UniqueTempPath("probe.wav");
    WriteBytes(wav, PcmWav(1, 8000, 16, Sine16(1, 8000, 100, 440)));
    EXPECT_TRUE(p.engine().IsPlayableFile(U16(wav)));
    EXPECT_EQ(folder.Count("b-files", "canOpen"), 0);   // the built-in probe answered first
}

// --- opening and playing

TEST(PluginPlayback, PluginsAreOfferedAFileBeforeTheBuiltInSources) {
    const std::string wav = UniqueTempPath("claimed.wav");
    WriteBytes(wav, PcmWav(1, 8000, 16, Sine16(1, 8000, 800, 440)));
    {
        PluginFolder folder;
        // The rate differs from the 8000 Hz in the WAV header, so the values read back below can
        // only have come from the plug-in.
        folder.Add("wavtaker", "good", "accept=.WAV\nchannels=1\nrate=22050\nkbps=99\nduration=500\n");
        Player p(folder);
        ASSERT_TRUE(p.engine().OpenFile(U16(wav)));
        EXPECT_EQ(p.engine().GetSourceType(), kSourcePlugin);
        TrackFormatInfo f;
        p.engine().GetFormatInfo(f);
        EXPECT_EQ(f.version, 0);
        EXPECT_EQ(f.layer, 0);
        EXPECT_EQ(f.channels, 1);
        EXPECT_EQ(f.sampleRate, 22050);
        EXPECT_EQ(f.kbps, 99);
        EXPECT_EQ(f.durationMs, 500);
        EXPECT_TRUE(Contains(folder.Log("wavtaker"), "open " + wav));   // the record came cleared
        // The next open closes the plug-in's file first; a refusal passes the file on.
        EXPECT_FALSE(p.engine().OpenFile(U16(folder.File("other.mp3", "no mpeg here"))));
        EXPECT_EQ(folder.Count("wavtaker", "close"), 1);
    }
    PluginFolder folder;
    folder.Add("refuser", "good", "accept=.tlt\n");
    Player p(folder);
    ASSERT_TRUE(p.engine().OpenFile(U16(wav)));
    EXPECT_EQ(p.engine().GetSourceType(), kSourceWav);
    EXPECT_TRUE(Contains(folder.Log("refuser"), "open " + wav));
}

TEST(PluginPlayback, FormatsNoOutputTakesAreRefusedAndClosed) {
    // Each setting breaks one limit by itself: the sample depth, no channels, no rate, too many
    // channels.
    for (const char* settings : {"bits=24\n", "channels=0\n", "rate=0\n", "channels=9\n"}) {
        PluginFolder folder;
        folder.Add("odd", "good", settings);
        Player p(folder);
        EXPECT_FALSE(p.engine().OpenFile(U16(folder.File("x.tlt")))) << settings;
        // The plug-in had opened its file before the format was refused, so the host owes it
        // exactly one close. The player is still alive here, so the close belongs to the refusal
        // and not to teardown.
        EXPECT_EQ(folder.Count("odd", "close"), 1) << settings;
    }
}

TEST(PluginPlayback, PcmReachesTheDeviceWholeAndTheTrackEndsNormally) {
    struct Case {
        int channels, rate, bits, frames, value;
    };
    for (const Case c : {Case{2, 44100, 16, 30000, 1000}, Case{1, 11025, 8, 7000, 5120}}) {
        PluginFolder folder;
        folder.Add("pcm", "good",
                   "channels=" + std::to_string(c.channels) + "\nrate=" + std::to_string(c.rate) +
                       "\nbits=" + std::to_string(c.bits) + "\nframes=" + std::to_string(c.frames) +
                       "\nvalue=" + std::to_string(c.value) + "\nduration=2000\n");
        const std::string out = UniqueTempPath("plugin-out.wav");
        Player p(folder, WavFactory(out, true));
        ASSERT_TRUE(p.engine().OpenFile(U16(folder.File("x.tlt"))));
        ASSERT_TRUE(p.engine().Play());
        EXPECT_EQ(p.harness.WaitStopped(), 0);
        const WavFile w = ReadWav(out);
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.rate, c.rate);
        EXPECT_EQ(w.bits, c.bits);   // the plug-in's depth opens the device
        // Two channels at 16 bits make 4 bytes a frame, so 30000 frames must give 120000 bytes;
        // one channel at 8 bits makes 1, so 7000 frames give 7000 bytes.
        const size_t frameBytes = static_cast<size_t>(c.channels * c.bits / 8);
        ASSERT_EQ(w.data.size(), static_cast<size_t>(c.frames) * frameBytes);
        // Looks at a sample from the middle of the track. For 16 bits the offset is rounded down
        // to an even number so that it starts on a sample. In a WAV file 8-bit samples are
        // unsigned around 128, so the value 5120 becomes 128 + 5120 / 256 = 148.
        if (c.bits == 16)
            EXPECT_EQ(static_cast<int16_t>(Le16(&w.data[w.data.size() / 2 & ~size_t{1}])), c.value);
        else
            EXPECT_EQ(w.data[w.data.size() / 2], 128 + c.value / 256);
        // start, the decode calls, then stop, and the plug-in back at the top for a replay.
        const auto log = folder.Log("pcm");
        ASSERT_FALSE(log.empty());
        auto start = std::find(log.begin(), log.end(), "start");
        auto stop = std::find(log.begin(), log.end(), "stop");
        ASSERT_NE(start, log.end());
        ASSERT_NE(stop, log.end());
        EXPECT_LT(start, stop);
        // Counts only between the first start and the first stop; more than one call shows that
        // the sound was asked for in pieces.
        EXPECT_GT(std::count(start, stop, "decode"), 1);
        EXPECT_TRUE(Contains(log, "seek 0 -> 0"));
        EXPECT_FALSE(Contains(log, "decode (header not prepared)"));
    }
}

TEST(PluginPlayback, DecodeEndingAtOnceFinishesNormallyAfterOneCall) {
    PluginFolder folder;
    folder.Add("short", "good", "endAtOnce=1\n");
    Player p(folder);
    ASSERT_TRUE(p.engine().OpenFile(U16(folder.File("x.tlt"))));
    ASSERT_TRUE(p.engine().Play());
    EXPECT_EQ(p.harness.WaitStopped(), 0);
    // The end reported by the first call must be taken as final: no second decode, and no error
    // flag just because nothing was played.
    EXPECT_EQ(folder.Count("short", "decode"), 1);
    EXPECT_EQ(folder.Count("short", "stop"), 1);
}

TEST(PluginPlayback, StartOrDecodeFailingEndsThePlaybackWithTheErrorFlag) {
    for (const char* settings : {"startFails=1\n", "failAfter=2\n"}) {
        PluginFolder folder;
        folder.Add("bad", "good", settings);
        Player p(folder);
        ASSERT_TRUE(p.engine().OpenFile(U16(folder.File("x.tlt"))));
        // Play succeeds even when the plug-in's start is going to fail. The failure arrives later,
        // as the error flag of the Stopped message, so callers cannot rely on Play's result alone.
        ASSERT_TRUE(p.engine().Play());
        EXPECT_EQ(p.harness.WaitStopped(), 1) << settings;
        EXPECT_EQ(folder.Count("bad", "stop"), 1) << settings;   // the finish step still stops it
    }
}

// --- seeking

TEST(PluginSeek, ATargetGoesToThePluginAndItsAnswerSetsThePosition) {
    PluginFolder folder;
    folder.Add("seeker", "good", "duration=3000\n");
    Player p(folder);
    ASSERT_TRUE(p.engine().OpenFile(U16(folder.File("x.tlt"))));
    EXPECT_EQ(p.engine().GetDuration(), 3000);
    ASSERT_TRUE(p.engine().Seek(1234));
    EXPECT_TRUE(Contains(folder.Log("seeker"), "seek 1234 -> 1234"));
    // The base is whole samples (truncated): the position may read one millisecond short.
    EXPECT_NEAR(p.engine().GetPosition(), 1234, 1);
    EXPECT_FALSE(p.engine().Seek(3000));   // at the duration: refused before the plug-in
    EXPECT_FALSE(Contains(folder.Log("seeker"), "seek 3000 -> 3000"));
}

TEST(PluginSeek, AFailedSeekChangesNothing) {
    PluginFolder folder;
    folder.Add("stuck", "good", "duration=3000\nseekResult=-1\n");
    Player p(folder);
    ASSERT_TRUE(p.engine().OpenFile(U16(folder.File("x.tlt"))));
    EXPECT_FALSE(p.engine().Seek(1000));
    EXPECT_TRUE(Contains(folder.Log("stuck"), "seek 1000 -> -1"));
    // A negative answer from the plug-in counts as a failed seek, so the position must keep its
    // old value and take neither the target nor the -1.
    EXPECT_EQ(p.engine().GetPosition(), 0);
}

TEST(PluginSeek, NoDurationMeansLengthZeroAndEverySeekRefused) {
    PluginFolder folder;
    folder.Add("endless", "good", "duration=0\nframes=4410\n");
    Player p(folder);
    ASSERT_TRUE(p.engine().OpenFile(U16(folder.File("x.tlt"))));
    EXPECT_EQ(p.engine().GetDuration(), 0);
    // A target must lie below the duration, so with a length of 0 there is none left, not even 0
    // itself.
    for (int64_t ms : {0, 1, 500, -5}) EXPECT_FALSE(p.engine().Seek(ms)) << ms;
    // Checked before Play because the end of a playback can send the plug-in a seek to 0 of its
    // own, as the PCM test shows.
    EXPECT_EQ(folder.Count("endless", "seek "), 0);
    ASSERT_TRUE(p.engine().Play());   // it still plays to its end
    EXPECT_EQ(p.harness.WaitStopped(), 0);
}

TEST(PluginSeek, WithoutTheSeekableFlagSeeksFailAndPlaybackGoesOn) {
    PluginFolder folder;
    folder.Add("plain", "good", "flags=1\nduration=2000\nframes=44100\n");
    const std::string out = UniqueTempPath("noseek.wav");
    Player p(folder, WavFactory(out, false));
    ASSERT_TRUE(p.engine().OpenFile(U16(folder.File("x.tlt"))));
    ASSERT_TRUE(p.engine().Play());
    // Waits for the playing state so that the refused seeks below hit a running playback and not
    // one still starting.
    ASSERT_TRUE(p.harness.WaitState(kPlaying));
    EXPECT_FALSE(p.engine().Seek(1500));
    EXPECT_FALSE(p.engine().Seek(0));
    EXPECT_EQ(p.harness.WaitStopped(), 0);
    // Taken after the end, so it also shows that the return to the top is not tried on a plug-in
    // that cannot seek.
    EXPECT_EQ(folder.Count("plain", "seek"), 0);
    // 44100 frames at 4 bytes each, 176400 bytes in all.
    EXPECT_EQ(ReadWav(out).data.size(), 44100u * 4);   // nothing skipped, nothing dropped
}

// --- tags and the equaliser

TEST(PluginTags, FileAndOpenFileTagsComeFromTagPluginsOnly) {
    PluginFolder folder;
    // It sorts before the plug-in that has tags and holds a title of its own, so "Hidden" would
    // turn up if the missing 0x10 flag were ignored.
    folder.Add("notags", "good", "flags=1\ntitle=Hidden\n");
    folder.Add("tags", "good", "flags=0x11\ntitle=Song\nartist=Band\n");
    Player p(folder);
    const std::u16string path = U16(folder.File("x.tlt"));
    TrackTagInfo t;
    ASSERT_TRUE(p.engine().ReadFileTags(path, t));
    EXPECT_EQ(std::u16string(t.title), u"Song");
    EXPECT_EQ(std::u16string(t.artist), u"Band");
    EXPECT_EQ(t.track, 7);
    EXPECT_EQ(folder.Count("notags", "getFileTags"), 0);
    EXPECT_FALSE(p.engine().ReadFileTags(U16(folder.File("y.other")), t));

    // The open file is the first plug-in's, which has no tags: not asked.
    ASSERT_TRUE(p.engine().OpenFile(path));
    TrackTagInfo open;
    // There is no falling back on the second plug-in, though it supplied tags for this very file
    // above: an open file's tags are the business of the plug-in that opened it.
    EXPECT_FALSE(p.engine().GetTags(open));
    EXPECT_EQ(folder.Count("notags", "getStreamTags"), 0);
}

TEST(PluginTags, TheOpenFilesTagsComeFromGetStreamTags) {
    PluginFolder folder;
    folder.Add("tags", "good", "flags=0x11\ntitle=Live\n");
    Player p(folder);
    ASSERT_TRUE(p.engine().OpenFile(U16(folder.File("x.tlt"))));
    TrackTagInfo t;
    ASSERT_TRUE(p.engine().GetTags(t));
    EXPECT_EQ(std::u16string(t.title), u"Live");
    // Tags of the open file come through this call, while ReadFileTags, which works from a path,
    // uses getFileTags.
    EXPECT_EQ(folder.Count("tags", "getStreamTags"), 1);
}

TEST(PluginEqualizer, OwnEqualiserPluginsGetTheRecordAndNoPreamp) {
    struct Case {
        int32_t flags;
        bool scaled;
    };
    // 0x5 is the file flag 0x1 plus 0x4, by which a plug-in says it runs the equaliser itself.
    // Without 0x4 the engine has to apply the preamp to the PCM.
    for (const Case c : {Case{0x1, true}, Case{0x5, false}}) {
        PluginFolder folder;
        // The PCM has one constant value, so a single output sample is enough to tell whether the
        // gain was applied.
        folder.Add("eq", "good", "flags=" + std::to_string(c.flags) + "\nframes=4000\nvalue=8000\n");
        const std::string out = UniqueTempPath("eq.wav");
        Player p(folder, WavFactory(out, true));
        EqualizerSettings s;
        s.enabled = 1;
        s.preamp = 62;   // 20 dB down
        s.bands[0] = 5;
        s.bands[9] = 60;
        p.engine().SetEqualizer(s);
        // The logged numbers are enabled, the preamp, the first band and the last band. No file is
        // open yet, so the record reaches the plug-in when it is set and does not wait for
        // playback.
        const bool told = Contains(folder.Log("eq"), "setEqualizer 1 62 5 60");
        EXPECT_EQ(told, !c.scaled) << c.flags;
        ASSERT_TRUE(p.engine().OpenFile(U16(folder.File("x.tlt"))));
        ASSERT_TRUE(p.engine().Play());
        ASSERT_EQ(p.harness.WaitStopped(), 0);
        const WavFile w = ReadWav(out);
        // Guards the read below, which takes two bytes from offset 2000; the offset is even and so
        // starts on a 16-bit sample.
        ASSERT_GE(w.data.size(), 4000u);
        const int16_t v = static_cast<int16_t>(Le16(&w.data[2000]));
        // 20 dB down is a tenth, so the scaled sample lands near 800; the tolerance of 2 leaves
        // room for integer rounding. A plug-in with its own equaliser must get its 8000 through
        // untouched.
        if (c.scaled)
            EXPECT_NEAR(v, 8000 * PreampGain256(62) / 256, 2) << c.flags;
        else
            EXPECT_EQ(v, 8000) << c.flags;
    }
}

// --- plug-ins that play the sound themselves

// Counts what the engine does to its device.
class CountingDevice : public AudioDevice {
public:
    // Shared with the test through a shared_ptr because the device itself belongs to the output,
    // and atomic because the test reads the counts while the engine may be calling the device from
    // another thread.
    struct Counts {
        std::atomic<int> resets{0}, closes{0};
    };
    CountingDevice(std::unique_ptr<AudioDevice> inner, std::shared_ptr<Counts> counts)
        : inner_(std::move(inner)), counts_(std::move(counts)) {}
    // The completion goes straight to the inner device, so finished buffers are reported without
    // passing through this wrapper.
    DeviceOpenResult Open(const PcmFormat& f, Completion c) override { return inner_->Open(f, std::move(c)); }
    void Close() override {
        ++counts_->closes;
        inner_->Close();
    }
    void Write(WaveHeader* h) override { inner_->Write(h); }
    void Pause() override { inner_->Pause(); }
    void Restart() override { inner_->Restart(); }
    void Reset() override {
        ++counts_->resets;
        inner_->Reset();
    }
    uint64_t PlayedFrames() override { return inner_->PlayedFrames(); }
    void SetVolume(uint32_t v) override { inner_->SetVolume(v); }
    uint32_t GetVolume() const override { return inner_->GetVolume(); }

private:
    std::unique_ptr<AudioDevice> inner_;
    std::shared_ptr<Counts> counts_;
};

// Each device the factory makes adds to the same counts, so they cover the whole run even if the
// output is made more than once.
WaveOutput::DeviceFactory Counting(std::shared_ptr<CountingDevice::Counts> counts) {
    return [counts, inner = NullFactory()] { return std::make_unique<CountingDevice>(inner(), counts); };
}

TEST(PluginSelfRender, PositionComesFromThePluginWhilePausedAndFromTheBaseWhenStopped) {
    PluginFolder folder;
    // The fixed position 4321 matches no seek target used here and does not move with time, so
    // reading it back shows that the plug-in was asked.
    folder.Add("self", "good", "flags=0x10000009\nduration=60000\nposition=4321\n");
    auto counts = std::make_shared<CountingDevice::Counts>();
    Player p(folder, Counting(counts));
    ASSERT_TRUE(p.engine().OpenFile(U16(folder.File("x.tlt"))));
    ASSERT_TRUE(p.engine().Play());
    ASSERT_TRUE(p.harness.WaitState(kPlaying));
    EXPECT_EQ(p.engine().GetPosition(), 4321);

    // Paused: halted with stop, no decode calls, resumed with start.
    p.engine().Pause();
    ASSERT_EQ(p.engine().GetState(), kPaused);
    // The paused state can be seen before the plug-in has been halted, so the stop call is waited
    // for. The decode count is taken after it, since an earlier one could miss a call still under
    // way.
    ASSERT_TRUE(Eventually([&] { return folder.Count("self", "stop") == 1; }));
    const int decodes = folder.Count("self", "decode");
    // Leaves time for a stray decode call to show up; comparing at once would prove little.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(folder.Count("self", "decode"), decodes);
    EXPECT_EQ(p.engine().GetPosition(), 4321);
    EXPECT_TRUE(Contains(folder.Log("self"), "position 4321"));
    // Pause is a toggle: the second call resumes, which the plug-in sees as another start.
    p.engine().Pause();
    ASSERT_TRUE(Eventually([&] { return folder.Count("self", "start") == 2; }));
    ASSERT_TRUE(Eventually([&] { return folder.Count("self", "decode") > decodes; }));

    // A seek moves the plug-in, but the device that carries nothing is not reset for it.
    const int resets = counts->resets.load();
    ASSERT_TRUE(p.engine().Seek(30000));
    EXPECT_TRUE(Contains(folder.Log("self"), "seek 30000 -> 30000"));
    // A reset could come late from another thread, so the count is compared after a short wait.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(counts->resets.load(), resets);

    p.engine().Stop();
    EXPECT_EQ(p.engine().GetState(), kStopped);
    EXPECT_EQ(p.engine().GetPosition(), 0);   // the base, not the plug-in's 4321
    // While stopped, a seek moves the base and the position is read from there. At 44100 Hz 2500
    // ms is exactly 110250 samples, so nothing is lost to truncation and an exact comparison
    // holds.
    ASSERT_TRUE(p.engine().Seek(2500));
    EXPECT_EQ(p.engine().GetPosition(), 2500);
}

TEST(PluginSelfRender, TheEndNeitherDrainsNorClosesTheDevice) {
    PluginFolder folder;
    folder.Add("self", "good", "flags=0x10000009\nduration=60000\nfailAfter=-1\nendAtOnce=1\n");
    auto counts = std::make_shared<CountingDevice::Counts>();
    Player p(folder, Counting(counts));
    ASSERT_TRUE(p.engine().OpenFile(U16(folder.File("x.tlt"))));
    ASSERT_TRUE(p.engine().Play());
    EXPECT_EQ(p.harness.WaitStopped(), 0);
    // Read while the player is still alive, since tearing it down may close the device.
    EXPECT_EQ(counts->closes.load(), 0);
    EXPECT_EQ(counts->resets.load(), 0);
}

// --- the stream seam

TEST(PluginStream, TheFirstStreamPluginTakesTheBytesAndItsCountsAreKeptInBounds) {
    PluginFolder folder;
    folder.Add("a-files", "good", "flags=1\n");
    folder.Add("b-stream", "good", "flags=6\nstreamBits=8\nchannels=1\nrate=22050\nkbps=64\n");
    folder.Add("c-stream", "good", "flags=2\n");
    // Stands in for a whole engine as the client the host needs. It is declared before the host
    // and so is destroyed after it.
    PlaybackCore core(NullFactory());
    PluginHost host(folder.path(), core);
    ASSERT_EQ(host.Count(), 3);

    const uint8_t junk[] = {'I', 'D', '3', 4, 0, 0};
    EXPECT_FALSE(host.OpenStream(junk));
    EXPECT_EQ(host.StreamPlugin(), -1);
    // Both counts start at 1 so that the zeros below must have been written by the failing call.
    uint32_t consumed = 1, recorded = 1;
    uint8_t in[100] = {};
    uint8_t out[64] = {};
    EXPECT_EQ(host.DecodeStream(in, consumed, out, recorded), -1);   // nothing open
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(recorded, 0u);

    EXPECT_EQ(folder.Count("a-files", "openStream"), 0);   // not a stream plug-in
    // The refusal by b-stream passed the bytes on to the next stream plug-in, so this one was
    // asked too.
    EXPECT_EQ(folder.Count("c-stream", "openStream"), 1);
    folder.ClearLogs();
    const uint8_t first[] = {'T', 'L', 'S', 'T', 1, 2, 3, 4};
    const auto offer = host.OpenStream(first);
    ASSERT_TRUE(offer);
    // The index is the place in the full list, in which a-files holds 0, and not a count of stream
    // plug-ins.
    EXPECT_EQ(host.StreamPlugin(), 1);
    EXPECT_EQ(offer->bitsPerSample, 8);   // reported as is; the stream output opens with 16
    EXPECT_EQ(offer->format.channels, 1);
    EXPECT_EQ(offer->format.sampleRate, 22050);
    EXPECT_EQ(offer->format.kbps, 64);
    // The flags are 6, the stream flag 2 plus the equaliser flag 4.
    EXPECT_TRUE(offer->ownEqualizer);
    EXPECT_EQ(folder.Count("a-files", "openStream"), 0);
    EXPECT_EQ(folder.Count("c-stream", "openStream"), 0);

    // The test plug-in claims 100 bytes more of each than it had: the host keeps to the buffers.
    in[0] = 0x34;
    EXPECT_EQ(host.DecodeStream(in, consumed, out, recorded), 0);
    // The claims would be 200 bytes consumed from 100 and 164 recorded into 64. Cut to the buffer
    // sizes, they let a caller advance by these counts without leaving its buffers.
    EXPECT_EQ(consumed, 100u);
    EXPECT_EQ(recorded, 64u);
    EXPECT_EQ(out[0], 0x34);
    // Empty input gives 1, apart from the 0 of a successful call and the -1 of a failed one.
    EXPECT_EQ(host.DecodeStream({}, consumed, out, recorded), 1);

    host.CloseStream();
    // Closing twice is allowed: the second call finds no stream open, and the plug-in hears of
    // just one close.
    host.CloseStream();
    EXPECT_EQ(folder.Count("b-stream", "closeStream"), 1);
    EXPECT_EQ(host.StreamPlugin(), -1);
}

}  // namespace
}  // namespace tl::test
