// The FLAC, Opus and AAC plug-in driven through its table after a dlopen of the built library,
// held to ffmpeg's own decode of the same files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/av/AvTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wav.h"

namespace tl::test {
namespace {

std::u16string Text(const char16_t* s) { return std::u16string(s); }

TEST(AvTable, DeclaresItsOwnFileTypesAndDecodesIntoThePlayersBuffers) {
    const DecoderPlugin& t = AvTable();
    EXPECT_EQ(t.version, DECODER_PLUGIN_VERSION);
    EXPECT_EQ(t.type, DECODER_PLUGIN_TYPE);
    // Files, seeking and tags; it never plays the sound itself nor runs its own equaliser.
    EXPECT_EQ(t.getFlags(), PLUGIN_FILE | PLUGIN_SEEKABLE | PLUGIN_TAGS);
    char16_t name[DECODER_PLUGIN_TEXT_CHARS] = {};
    t.getName(name);
    EXPECT_FALSE(Text(name).empty());

    std::set<std::u16string> exts;
    ASSERT_EQ(t.getExtensionCount(), 4);
    for (int i = 0; i < t.getExtensionCount(); ++i) {
        char16_t ext[DECODER_PLUGIN_TEXT_CHARS] = {}, desc[DECODER_PLUGIN_TEXT_CHARS] = {};
        ASSERT_NE(t.getExtension(i, ext, desc), 0);
        EXPECT_FALSE(Text(desc).empty());
        exts.insert(Text(ext));
    }
    EXPECT_EQ(exts, (std::set<std::u16string>{u"flac", u"opus", u"m4a", u"aac"}));
    char16_t ext[DECODER_PLUGIN_TEXT_CHARS] = {}, desc[DECODER_PLUGIN_TEXT_CHARS] = {};
    EXPECT_EQ(t.getExtension(4, ext, desc), 0);
    EXPECT_EQ(t.getExtension(-1, ext, desc), 0);
    // No radio streams.
    PluginFormat f{};
    const uint8_t bytes[] = {'f', 'L', 'a', 'C'};
    EXPECT_EQ(t.openStream(bytes, 4, &f), 0);
}

struct DecodeCase {
    const char* file;
    int channels;
    int rate;
    int tolerance;   // largest difference from ffmpeg's decode; 0: sample for sample
};

class AvDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(AvDecode, MatchesFfmpegsOwnDecodeToTheEnd) {
    const DecodeCase c = GetParam();
    const std::vector<int16_t> ref = AvReference(c.file);
    ASSERT_FALSE(ref.empty());
    const Decoded d = DecodeFile(Wide(AvFixture(c.file)));
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.format.channels, c.channels);
    EXPECT_EQ(d.format.sampleRate, c.rate);
    EXPECT_EQ(d.format.bitsPerSample, 16);
    EXPECT_GT(d.format.bitrateKbps, 0);
    // The length the player shows is the length that plays, within a codec frame or two.
    const double refMs = 1000.0 * double(ref.size() / size_t(c.channels)) / c.rate;
    EXPECT_NEAR(d.format.durationMs, refMs, 50.0) << c.file;
    EXPECT_EQ(d.last, 1) << "the file ends normally";
    ASSERT_EQ(d.samples.size(), ref.size()) << c.file;
    EXPECT_LE(MaxDifference(d.samples, 0, ref, 0, ref.size()), c.tolerance) << c.file;
    AvTable().close();
}

INSTANTIATE_TEST_SUITE_P(Files, AvDecode,
                         ::testing::Values(DecodeCase{"tone.flac", 2, 44100, 0}, DecodeCase{"mono.flac", 1, 22050, 0},
                                           DecodeCase{"deep.flac", 2, 44100, 0},
                                           DecodeCase{"surround.flac", 2, 48000, 1},
                                           DecodeCase{"tone.opus", 2, 48000, 1}, DecodeCase{"tone.m4a", 2, 44100, 1},
                                           DecodeCase{"tone.aac", 2, 44100, 1}),
                         [](const auto& info) {
                             std::string n = info.param.file;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

TEST(AvTable, SmallOddBuffersGetWholeFramesAndTheSameSamples) {
    // 1001 bytes hold 250 stereo frames and one byte that must stay unwritten.
    const Decoded d = DecodeFile(Wide(AvFixture("tone.flac")), 1001);
    AvTable().close();
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.last, 1);
    const std::vector<int16_t> ref = AvReference("tone.flac");
    ASSERT_EQ(d.samples.size(), ref.size());
    EXPECT_EQ(MaxDifference(d.samples, 0, ref, 0, ref.size()), 0);
}

struct SeekCase {
    const char* file;
    int32_t targetMs;
    int frameSamples;   // one codec frame
    int tolerance;      // largest difference from the reference once landed (of 32767)
};

class AvSeek : public ::testing::TestWithParam<SeekCase> {};

// Where in the reference a run of decoded samples fits best, searched around `around`.
size_t Landing(const std::vector<int16_t>& ref, const std::vector<int16_t>& got, int channels, int64_t around,
               int span, int& error) {
    error = INT32_MAX;
    size_t best = 0;
    const size_t n = std::min<size_t>(got.size(), 2048 * size_t(channels));
    for (int64_t f = std::max<int64_t>(0, around - span); f <= around + span; ++f) {
        const size_t at = size_t(f) * size_t(channels);
        if (at + n > ref.size()) break;
        int64_t sum = 0;
        for (size_t i = 0; i < n; ++i) sum += std::abs(int(got[i]) - int(ref[at + i]));
        if (sum < error) {
            error = int(std::min<int64_t>(sum, INT32_MAX));
            best = size_t(f);
        }
    }
    error = MaxDifference(got, 0, ref, best * size_t(channels), n);
    return best;
}

TEST_P(AvSeek, LandsWithinOneCodecFrameAndSaysWhere) {
    const SeekCase c = GetParam();
    const DecoderPlugin& t = AvTable();
    const std::vector<int16_t> ref = AvReference(c.file);
    PluginFormat f{};
    ASSERT_NE(t.open(Wide(AvFixture(c.file)).c_str(), &f), 0);
    // Some playing first, so the seek leaves a decoder with history behind.
    DecodeFrames(f.channels, 5000);
    const int32_t reached = t.seek(c.targetMs);
    ASSERT_GE(reached, 0);
    EXPECT_NEAR(reached, c.targetMs, 1000.0 * c.frameSamples / f.sampleRate);
    EXPECT_EQ(t.seek(-1), reached) << "the position query does not move";
    const std::vector<int16_t> got = DecodeFrames(f.channels, 4096);
    ASSERT_EQ(got.size(), 4096u * f.channels);
    const int64_t target = int64_t(c.targetMs) * f.sampleRate / 1000;
    int error = 0;
    const size_t landed = Landing(ref, got, f.channels, target, 2 * c.frameSamples, error);
    EXPECT_LE(error, c.tolerance) << "no stretch of the reference matches what plays after the seek";
    EXPECT_LE(std::llabs(int64_t(landed) - target), c.frameSamples) << c.file;
    // The position the player counts on is where the sound is.
    EXPECT_LE(std::llabs(int64_t(landed) - int64_t(reached) * f.sampleRate / 1000), f.sampleRate / 1000 + 1);
    t.close();
}

INSTANTIATE_TEST_SUITE_P(Files, AvSeek,
                         ::testing::Values(SeekCase{"tone.flac", 1234, 4608, 0}, SeekCase{"tone.flac", 40, 4608, 0},
                                           SeekCase{"tone.flac", 2700, 4608, 0},
                                           SeekCase{"tone.opus", 1234, 960, 32}, SeekCase{"tone.opus", 2500, 960, 32},
                                           SeekCase{"tone.m4a", 1234, 1024, 32}, SeekCase{"tone.m4a", 100, 1024, 32},
                                           SeekCase{"tone.aac", 1234, 1024, 32}, SeekCase{"tone.aac", 2600, 1024, 32}),
                         [](const auto& info) {
                             std::string n = info.param.file;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n + "_" + std::to_string(info.param.targetMs);
                         });

TEST(AvTable, ASeekBackToTheTopPlaysTheFileAgainFromItsFirstSample) {
    const DecoderPlugin& t = AvTable();
    const std::vector<int16_t> ref = AvReference("tone.m4a");
    Decoded first = DecodeFile(Wide(AvFixture("tone.m4a")));
    ASSERT_EQ(first.last, 1);
    // What the player does after a track ended: stop, seek to 0, start again.
    t.stop();
    EXPECT_EQ(t.seek(0), 0);
    ASSERT_NE(t.start(), 0);
    const std::vector<int16_t> again = DecodeFrames(2, 3000);
    EXPECT_LE(MaxDifference(again, 0, ref, 0, again.size()), 1);
    // A seek past the end leaves nothing to play, and says so by ending.
    const int32_t past = t.seek(60000);
    EXPECT_GE(past, 0);
    EXPECT_TRUE(DecodeFrames(2, 10).empty());
    t.close();
    EXPECT_EQ(t.seek(-1), -1) << "no open file, no position";
    EXPECT_EQ(t.seek(100), -1);
}

TEST(AvTable, ReadsTitleArtistAlbumAndTrackNumberOfEveryKind) {
    const DecoderPlugin& t = AvTable();
    for (const char* file : {"tone.flac", "tone.opus", "tone.m4a", "tone.aac"}) {
        SCOPED_TRACE(file);
        const std::u16string path = Wide(AvFixture(file));
        TrackTagInfo tags{};
        ASSERT_NE(t.getFileTags(path.c_str(), &tags), 0);
        EXPECT_EQ(Text(tags.title), u"T\u00edtulo \u2603");
        EXPECT_EQ(Text(tags.artist), u"The Testers");
        EXPECT_EQ(Text(tags.album), u"Plug-in Sessions");
        EXPECT_EQ(Text(tags.genre), u"Test");
        EXPECT_EQ(tags.track, 3);
        EXPECT_EQ(tags.year, 2024);

        // The open file's tags say the same.
        PluginFormat f{};
        ASSERT_NE(t.open(path.c_str(), &f), 0);
        TrackTagInfo open{};
        ASSERT_NE(t.getStreamTags(&open), 0);
        EXPECT_EQ(Text(open.title), Text(tags.title));
        EXPECT_EQ(open.track, 3);
        t.close();
    }
    TrackTagInfo none{};
    EXPECT_EQ(t.getStreamTags(&none), 0) << "no open file";
    EXPECT_EQ(t.getFileTags(Wide(AvFixture("mono.flac")).c_str(), &none), 0) << "a file without tags";
}

TEST(AvTable, ATagTooLongForTheRecordIsCutAtAWholeCharacter) {
    TempDir dir("av-tags");
    const std::string path = dir.Path("long.flac");
    std::string title;
    for (int i = 0; i < 300; ++i) title += "\xF0\x9F\x8E\xB5";   // a note, two UTF-16 units each
    const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y -i '" + AvFixture("mono.flac") +
                            "' -metadata 'title=" + title + "' -c copy '" + path + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    TrackTagInfo tags{};
    ASSERT_NE(AvTable().getFileTags(Wide(path).c_str(), &tags), 0);
    const std::u16string got = Text(tags.title);
    EXPECT_EQ(got.size(), 254u) << "127 whole notes and the terminator in 255 units";
    EXPECT_EQ(got.substr(0, 2), u"\U0001F3B5");
}

TEST(AvTable, ANameThatIsNotValidUtf8StillOpens) {
    TempDir dir("av-names");
    // The player hands an undecodable byte in as the lone surrogate U+DC00 + byte.
    const std::string native = dir.path() + "/caf\xE9.flac";
    std::filesystem::copy_file(AvFixture("mono.flac"), native);
    const std::u16string path = Wide(dir.path()) + u"/caf\xDCE9.flac";
    PluginFormat f{};
    EXPECT_NE(AvTable().open(path.c_str(), &f), 0);
    EXPECT_EQ(f.sampleRate, 22050);
    AvTable().close();
    EXPECT_NE(AvTable().canOpen(path.c_str()), 0);
}

// --- hostile and damaged files

Bytes Head(const std::string& file, size_t n) {
    Bytes b = ReadBytes(AvFixture(file));
    b.resize(std::min(n, b.size()));
    return b;
}

Bytes Garbage(size_t n, uint32_t seed) {
    Bytes b(n);
    for (auto& x : b) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<uint8_t>(seed >> 24);
    }
    return b;
}

TEST(AvTable, FilesItCannotPlayAreRefusedCleanly) {
    TempDir dir("av-bad");
    struct Bad {
        const char* name;
        Bytes bytes;
    };
    const Bad cases[] = {
        {"empty.flac", {}},
        {"noise.flac", Garbage(40000, 1)},
        {"noise.opus", Garbage(40000, 2)},
        {"noise.m4a", Garbage(40000, 3)},
        {"noise.aac", Garbage(40000, 4)},
        {"header-only.flac", Head("tone.flac", 42)},
        {"header-only.opus", Head("tone.opus", 60)},
        {"header-only.m4a", Head("tone.m4a", 40)},
        {"wave.flac", ReadBytes(AvFixture("source.wav"))},   // another kind of file under our name
        {"tone.wav", ReadBytes(AvFixture("tone.flac"))},     // ours under another kind's name
        {"tone", ReadBytes(AvFixture("tone.flac"))},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = dir.Path(c.name);
        ASSERT_TRUE(WriteBytes(p, c.bytes));
        const Decoded d = DecodeFile(Wide(p));
        EXPECT_FALSE(d.opened);
        EXPECT_EQ(AvTable().canOpen(Wide(p).c_str()), 0);
        TrackTagInfo tags{};
        EXPECT_EQ(AvTable().getFileTags(Wide(p).c_str(), &tags), 0);
    }
    // Not a plain file: a folder, and a pipe no one writes to (reading it would wait for ever).
    dir.Dir("folder.flac");
    ASSERT_EQ(mkfifo(dir.Path("pipe.flac").c_str(), 0600), 0);
    for (const char* name : {"folder.flac", "pipe.flac", "missing.flac"}) {
        PluginFormat f{};
        EXPECT_EQ(AvTable().open(Wide(dir.Path(name)).c_str(), &f), 0) << name;
    }
    EXPECT_EQ(AvTable().open(nullptr, nullptr), 0);
    EXPECT_EQ(AvTable().start(), 0) << "nothing open";
    PluginWaveHeader h{};
    EXPECT_EQ(AvTable().decode(&h), -1);
}

TEST(AvTable, ACutOrDamagedFilePlaysWhatItHoldsAndEnds) {
    TempDir dir("av-damaged");
    for (const char* file : {"tone.flac", "tone.opus", "tone.m4a", "tone.aac"}) {
        const Bytes whole = ReadBytes(AvFixture(file));
        const std::vector<int16_t> ref = AvReference(file);
        const std::string ext = std::filesystem::path(file).extension().string();

        // Cut in the middle of the sound.
        Bytes cut(whole.begin(), whole.begin() + long(whole.size() * 6 / 10));
        const std::string cutPath = dir.Path(std::string("cut") + ext);
        ASSERT_TRUE(WriteBytes(cutPath, cut));
        const Decoded c = DecodeFile(Wide(cutPath), 16384, 2000);
        SCOPED_TRACE(file);
        // ffmpeg's own decode of the cut file: an M4A keeps its index at the end, so cut, it
        // opens for neither; the others play up to the cut.
        const std::string cmd = "ffmpeg -hide_banner -loglevel quiet -nostdin -y -i '" + cutPath +
                                "' -f s16le -c:a pcm_s16le '" + cutPath + ".raw' 2>/dev/null";
        const bool ffmpegPlays = std::system(cmd.c_str()) == 0;
        EXPECT_EQ(c.opened, ffmpegPlays);
        if (c.opened) {
            const Bytes raw = ReadBytes(cutPath + ".raw");
            EXPECT_EQ(c.last, 1);
            EXPECT_EQ(c.samples.size(), raw.size() / 2);
            EXPECT_LT(c.samples.size(), ref.size());
            EXPECT_GT(c.samples.size(), ref.size() / 4);
        }
        AvTable().close();

        // Noise over a stretch in the middle: whatever plays, it ends, with an answer.
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            Bytes bad = whole;
            const size_t at = bad.size() / 2 + seed * 97, n = 3000;
            const Bytes noise = Garbage(n, seed);
            std::copy(noise.begin(), noise.end(), bad.begin() + long(at));
            const std::string badPath = dir.Path("bad" + std::to_string(seed) + ext);
            ASSERT_TRUE(WriteBytes(badPath, bad));
            const Decoded d = DecodeFile(Wide(badPath), 16384, 2000);
            ASSERT_TRUE(d.opened);
            EXPECT_TRUE(d.last == 1 || d.last == -1) << d.last;
            EXPECT_LT(d.calls, 2000);
            // No more than the file's length comes out, give or take what the damage made of it.
            EXPECT_LT(d.samples.size(), ref.size() * 11 / 10);
            AvTable().close();
        }
    }
}

}  // namespace
}  // namespace tl::test
