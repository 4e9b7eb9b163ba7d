// The tag reader over real files: each kind of lyrics tag a tagger writes, which one wins when a
// file holds several, and files whose tags are broken or that are no files at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include "lyrics/embedded/EmbeddedLyricsReader.h"
#include "platform/Text.h"
#include "tests/embedded/EmbeddedTestFiles.h"
#include "tests/support/TempDir.h"

namespace tl::test {
namespace {

// "time text" per cue of what the reader chose; empty when it found no lyrics.
std::vector<std::string> Shown(const std::string& path) {
    std::vector<std::string> out;
    const std::optional<LyricsContent> c = EmbeddedLyricsForTrack(Utf8ToUtf16(path));
    if (!c) return out;
    for (const LyricCue& cue : c->cues) {
        const LyricLine& l = c->lines.at(static_cast<size_t>(cue.line));
        char t[32];
        std::snprintf(t, sizeof t, "%.2f ", cue.start);
        out.push_back(t + Utf16ToUtf8(l.text) + (l.comparison ? "`" + Utf16ToUtf8(*l.comparison) : ""));
    }
    return out;
}

using Lines = std::vector<std::string>;

class EmbeddedReader : public ::testing::Test {
protected:
    TempDir dir{"embedded-reader"};
};

TEST_F(EmbeddedReader, UnsynchronisedLyricsOfEachFormat) {
    const std::string text = "Première ligne\nSecond line";
    const Lines spread = {"0.00 Première ligne\n", "3.00 Second line"};

    const std::string mp3 = CopyFixture("tone.mp3", dir.Path("uslt.mp3"));
    AddUslt(mp3, text);
    EXPECT_EQ(Shown(mp3), spread) << "ID3v2 USLT";

    const std::string ogg = CopyFixture("tone.ogg", dir.Path("comment.ogg"));
    AddComment(ogg, "LYRICS", text);
    EXPECT_EQ(Shown(ogg), spread) << "Vorbis comment";

    const std::string flac = CopyFixture("tone.flac", dir.Path("unsynced.flac"));
    AddComment(flac, "UNSYNCEDLYRICS", text);
    EXPECT_EQ(Shown(flac), spread) << "FLAC UNSYNCEDLYRICS";

    const std::string m4a = CopyFixture("tone.m4a", dir.Path("item.m4a"));
    SetMp4Lyrics(m4a, "Première ligne\rSecond line");  // MP4 taggers end lines with CR
    EXPECT_EQ(Shown(m4a), spread) << "MP4 lyrics item";

    // Written by ffmpeg rather than TagLib.
    EXPECT_EQ(Shown(EmbeddedFixture("plain-comment.ogg")), (Lines{"0.00 First plain line\n", "3.00 Second plain line"}));
    EXPECT_EQ(Shown(EmbeddedFixture("lrc-comment.flac")),
              (Lines{"0.50 Timed one", "1.50 Timed two`Zwei", "2.50 Timed three"}));
}

TEST_F(EmbeddedReader, SynchronisedLyricsInMillisecondsAndInMpegFrames) {
    const std::string ms = CopyFixture("tone.mp3", dir.Path("ms.mp3"));
    AddSylt(ms, {{500, "One"}, {1500, "Two"}, {2250, "Three"}});
    EXPECT_EQ(Shown(ms), (Lines{"0.50 One", "1.50 Two", "2.25 Three"}));

    // 44.1 kHz MPEG-1 layer III: 1152 samples a frame, so frame 100 starts at 2.61 s.
    const std::string frames = CopyFixture("tone.mp3", dir.Path("frames.mp3"));
    AddSylt(frames, {{0, "Start"}, {100, "Later"}}, 1);
    const std::optional<LyricsContent> c = EmbeddedLyricsForTrack(Utf8ToUtf16(frames));
    ASSERT_TRUE(c.has_value());
    ASSERT_EQ(c->cues.size(), 2u);
    EXPECT_DOUBLE_EQ(c->cues[1].start, 100 * 1152 / 44100.0);

    // Syllables with the line breaks a karaoke tagger writes.
    const std::string words = CopyFixture("tone.mp3", dir.Path("words.mp3"));
    AddSylt(words, {{1000, "Hel"}, {1250, "lo"}, {2000, "\nBye"}});
    EXPECT_EQ(Shown(words), (Lines{"1.00 <00:01.00>Hel<00:01.25>lo", "2.00 Bye"}));
}

TEST_F(EmbeddedReader, TimedLyricsWinOverPlainOnesInTheSameFile) {
    const std::string mp3 = CopyFixture("tone.mp3", dir.Path("both.mp3"));
    AddUslt(mp3, "Plain words");
    AddSylt(mp3, {{1200, "Chords"}}, 2, 5);   // chord changes are no lyrics
    AddSylt(mp3, {{800, "Other"}}, 2, 0);
    AddSylt(mp3, {{400, "Sung"}}, 2, 1);
    EXPECT_EQ(Shown(mp3), (Lines{"0.40 Sung"})) << "the lyrics frame first, whatever the order in the tag";

    // A USLT holding LRC text is timed too, and wins over a plain one with a description.
    const std::string lrc = CopyFixture("tone.mp3", dir.Path("lrc.mp3"));
    AddUslt(lrc, "Just words", "notes");
    AddUslt(lrc, "[00:01.00]Tagged\n[00:02.00]Lines");
    EXPECT_EQ(Shown(lrc), (Lines{"1.00 Tagged", "2.00 Lines"}));

    // Vorbis players keep the synced text in LYRICS and the plain one in UNSYNCEDLYRICS.
    const std::string flac = CopyFixture("tone.flac", dir.Path("both.flac"));
    AddComment(flac, "UNSYNCEDLYRICS", "Plain words");
    AddComment(flac, "LYRICS", "[00:00.75]Synced");
    EXPECT_EQ(Shown(flac), (Lines{"0.75 Synced"}));
}

TEST_F(EmbeddedReader, NoLyricsWhereThereIsNoTrack) {
    const std::string untagged = CopyFixture("tone.ogg", dir.Path("untagged.ogg"));
    EXPECT_TRUE(ReadEmbeddedLyrics(Utf8ToUtf16(untagged)).Empty());
    EXPECT_TRUE(Shown(dir.Dir("folder.mp3")).empty());
    EXPECT_TRUE(Shown(dir.Path("missing.mp3")).empty());
    EXPECT_TRUE(Shown("http://127.0.0.1:9/stream.mp3").empty());
    EXPECT_TRUE(Shown(dir.File("text.mp3", "not audio at all")).empty());
    EXPECT_TRUE(Shown("").empty());
}

TEST_F(EmbeddedReader, APipeNamedLikeATrackIsNotWaitedOn) {
    const std::string fifo = dir.Path("pipe.mp3");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto read = std::async(std::launch::async, [&] { return ReadEmbeddedLyrics(Utf8ToUtf16(fifo)).Empty(); });
    if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Let the reader go before failing, or the test would hang on its thread.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        ADD_FAILURE() << "reading the tags of a pipe blocked";
    }
    EXPECT_TRUE(read.get());
}

// The position of the first occurrence of an ASCII marker in a file's bytes.
size_t Find(const std::vector<uint8_t>& bytes, const std::string& marker) {
    const auto it = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

TEST_F(EmbeddedReader, BrokenTagsGiveNoLyricsAndNoCrash) {
    const std::string base = CopyFixture("tone.mp3", dir.Path("base.mp3"));
    AddSylt(base, {{500, "Synced line"}});
    AddUslt(base, "Plain line");
    const std::vector<uint8_t> good = ReadAll(base);
    const size_t sylt = Find(good, "SYLT");
    const size_t uslt = Find(good, "USLT");
    ASSERT_NE(sylt, std::string::npos);
    ASSERT_NE(uslt, std::string::npos);

    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        Lines shown;
    } cases[] = {
        // A frame claiming more bytes than the tag holds ends the reading of the tag there.
        {"SYLT size past the tag", [&](auto& b) { b[sylt + 4] = 0x7F; b[sylt + 5] = 0x7F; }, {}},
        {"USLT size past the tag", [&](auto& b) { b[uslt + 4] = 0x7F; b[uslt + 5] = 0x7F; }, Lines{"0.50 Synced line"}},
        // SYLT of two bytes: the next frame header is read from inside it, and is no header.
        {"SYLT cut short", [&](auto& b) { b[sylt + 4] = 0; b[sylt + 5] = 0; b[sylt + 6] = 0; b[sylt + 7] = 2; }, {}},
        {"SYLT with an unknown time unit", [&](auto& b) { b[sylt + 10 + 4] = 0x7E; }, {"0.00 Plain line"}},
        // ID3v2 has four text encodings; TagLib would decode another value as UTF-16 garbage.
        {"SYLT in an unknown encoding", [&](auto& b) { b[sylt + 10] = 9; }, {"0.00 Plain line"}},
        {"both in unknown encodings", [&](auto& b) { b[sylt + 10] = 9; b[uslt + 10] = 0x80; }, {}},
        {"frame ids of garbage", [&](auto& b) { for (size_t i = 10; i < 40; ++i) b[i] = 0xFF; }, {}},
        // What lies intact before the damage is still read.
        {"tag header of another version", [&](auto& b) { b[3] = 9; }, {"0.50 Synced line"}},
        {"file cut inside the tag", [&](auto& b) { b.resize(uslt + 12); }, {"0.50 Synced line"}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        const std::string path = dir.Path(std::string("broken-") + std::to_string(&c - cases) + ".mp3");
        WriteAll(path, bytes);
        // What survives of a broken tag intact is shown as it was written, never garbage.
        EXPECT_EQ(Shown(path), c.shown) << c.what;
    }
}

TEST_F(EmbeddedReader, DamagedFilesOfEveryKindAreReadWithoutCrashing) {
    // Bytes flipped all over the tag region of each kind of file: TagLib may give up, take what
    // is readable or find nothing; what comes out stays within the reader's limits.
    struct Kind {
        const char* fixture;
        std::function<void(const std::string&)> tag;
    };
    const Kind kinds[] = {
        {"tone.mp3", [](const std::string& p) { AddSylt(p, {{100, "a"}, {200, "b"}}); AddUslt(p, "words"); }},
        {"tone.ogg", [](const std::string& p) { AddComment(p, "LYRICS", "[00:01.00]words"); }},
        {"tone.flac", [](const std::string& p) { AddComment(p, "LYRICS", "words\nmore"); }},
        {"tone.m4a", [](const std::string& p) { SetMp4Lyrics(p, "words"); }},
    };
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (const Kind& k : kinds) {
        const std::string path = CopyFixture(k.fixture, dir.Path(std::string("fuzz-") + k.fixture));
        k.tag(path);
        const std::vector<uint8_t> good = ReadAll(path);
        ASSERT_FALSE(ReadEmbeddedLyrics(Utf8ToUtf16(path)).Empty()) << k.fixture;
        const size_t region = std::min<size_t>(good.size(), 4096);
        for (int round = 0; round < 40; ++round) {
            std::vector<uint8_t> bytes = good;
            for (int flips = 0; flips < 8; ++flips) bytes[next() % region] = static_cast<uint8_t>(next() >> 8);
            if (round % 10 == 9) bytes.resize(next() % region);
            WriteAll(path, bytes);
            const EmbeddedLyrics found = ReadEmbeddedLyrics(Utf8ToUtf16(path));
            EXPECT_LE(found.texts.size() + found.synced.size(), 32u) << k.fixture;
            for (const auto& t : found.texts) EXPECT_LE(t.size(), kMaxEmbeddedTextUnits);
            for (const auto& s : found.synced) EXPECT_LE(s.size(), kMaxSyncedPieces);
            (void)ChooseEmbeddedLyrics(found);
        }
    }
}

}  // namespace
}  // namespace tl::test
