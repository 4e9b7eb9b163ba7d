// LRCLIB: the requests, the documented JSON answers (synced, plain only, instrumental, none,
// malformed) and what is stored for each, through the same client against a server on 127.0.0.1.
#include <gtest/gtest.h>

#include "lyrics/LyricsDocument.h"
#include "lyrics/download/LrclibService.h"
#include "lyrics/download/LyricsDownload.h"
#include "platform/AtomicFile.h"
#include "tests/download/DownloadTestServer.h"
#include "tests/support/TempDir.h"

namespace tl {
namespace {

using test::Answer;
using test::LyricsServer;
using test::U16;

// Records shaped as the service documents them.
const std::string kSynced = R"j({"id":41,"name":"Glass Harbour","trackName":"Glass Harbour","artistName":"The Lanterns",
  "albumName":"Night Ferry","duration":201.0,"instrumental":false,
  "plainLyrics":"Lights on the water\nWe sail before dawn",
  "syncedLyrics":"[00:01.50] Lights on the water\n[00:04.00] We sail before dawn"})j";
// The raw literal leaves \r\n as JSON escapes, so the parsed text has carriage returns that the
// storing tests expect to be gone. The duration is an integer here and a fraction in the synced
// record; both forms must parse.
const std::string kPlainOnly = R"j({"id":42,"trackName":"Glass Harbour (demo)","artistName":"The Lanterns",
  "albumName":"Demos","duration":190,"instrumental":false,
  "plainLyrics":"Lights on the water\r\nWe sail before dawn\r\n","syncedLyrics":null})j";
// Both lyrics fields are null, yet a search still offers this record because of its instrumental
// flag; a download of it ends in a status of its own.
const std::string kInstrumental = R"j({"id":43,"trackName":"Harbour Theme","artistName":"The Lanterns",
  "albumName":"Night Ferry","duration":120,"instrumental":true,"plainLyrics":null,"syncedLyrics":null})j";
// The plain lyrics are only blanks and a line break, which counts as having no text at all.
const std::string kEmpty = R"j({"id":44,"trackName":"Blank","artistName":"The Lanterns","albumName":"",
  "duration":100,"instrumental":false,"plainLyrics":"  \n","syncedLyrics":null})j";
const std::string kNotFound = R"j({"code":404,"name":"TrackNotFound","message":"Failed to find specified track"})j";

// The address ends in a slash, while the tests expect targets such as "/api/get", so joining
// address and path must not double the slash.
LyricsServiceConfig ConfigFor(const LyricsServer& server) {
    LyricsServiceConfig c;
    c.source = LyricsSource::Lrclib;
    c.lrclibAddress = server.Url16("/");
    return c;
}

// A string shorter than the prefix compares unequal and gives false, so no length check is needed.
bool StartsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// With title, singer and duration all known, two requests go out in a fixed order: the exact
// lookup first, then the search. The record with id 41 is in both answers, so the merged list has
// 41 and 42 and not three rows.
TEST(Lrclib, RequestsCarryTitleArtistAndDuration) {
    LyricsServer server([](const std::string& target) -> Answer {
        if (StartsWith(target, "/api/get")) return {.body = kSynced, .contentType = "application/json"};
        return {.body = "[" + kSynced + "," + kPlainOnly + "]", .contentType = "application/json"};
    });
    // The duration is passed in milliseconds and sent in rounded seconds: 200600 becomes 201,
    // where plain truncation would give 200.
    const SearchOutcome out = SearchLyrics(ConfigFor(server), {u"The Lanterns", u"Glass Harbour", 200600});
    const auto targets = server.Targets();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], "/api/get?track_name=Glass%20Harbour&artist_name=The%20Lanterns&duration=201");
    EXPECT_EQ(targets[1], "/api/search?track_name=Glass%20Harbour&artist_name=The%20Lanterns");
    ASSERT_EQ(out.status, SearchStatus::Found);
    // The exact match first, and not twice.
    ASSERT_EQ(out.matches.size(), 2u);
    EXPECT_EQ(out.matches[0].lrclibId, 41);
    EXPECT_EQ(out.matches[0].singer, u"The Lanterns");
    EXPECT_EQ(out.matches[0].song, u"Glass Harbour");
    EXPECT_EQ(out.matches[0].album, u"Night Ferry");
    EXPECT_DOUBLE_EQ(out.matches[0].durationSeconds, 201.0);
    EXPECT_EQ(out.matches[1].lrclibId, 42);
    EXPECT_FALSE(out.searchAddress.has_value());
}

// The exact lookup needs both the singer and the duration. The first call lacks the singer and the
// second the duration, so each makes a single request, and an unknown singer is left out of the
// query altogether.
TEST(Lrclib, WithoutSingerOrDurationOnlyTheSearchIsAsked) {
    LyricsServer server([](const std::string&) -> Answer { return {.body = "[" + kSynced + "]"}; });
    SearchLyrics(ConfigFor(server), {u"", u"Glass Harbour", 200000});
    SearchLyrics(ConfigFor(server), {u"The Lanterns", u"Glass Harbour", 0});
    const auto targets = server.Targets();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], "/api/search?track_name=Glass%20Harbour");
    EXPECT_EQ(targets[1], "/api/search?track_name=Glass%20Harbour&artist_name=The%20Lanterns");
}

TEST(Lrclib, SearchServiceIsUsedOnlyWhenItsAddressIsSet) {
    LyricsServer server([](const std::string&) -> Answer { return {.body = "[" + kSynced + "]"}; });
    LyricsServiceConfig config = ConfigFor(server);
    // The base document is still empty at this point, so the choice falls back to LRCLIB and the
    // search reaches the test server.
    config.source = LyricsSource::SearchService;   // chosen, but not configured
    EXPECT_EQ(EffectiveSource(config), LyricsSource::Lrclib);
    EXPECT_EQ(SearchLyrics(config, {u"", u"Glass Harbour", 0}).status, SearchStatus::Found);
    EXPECT_TRUE(StartsWith(server.Targets().at(0), "/api/search"));
    config.baseDocument = u"http://127.0.0.1:1/songsearch.htm";
    // Only the decision is checked; no search is made with this address, where nothing is expected
    // to answer.
    EXPECT_EQ(EffectiveSource(config), LyricsSource::SearchService);
}

// One pair of scripted answers with the outcome expected from merging them; rows is the number of
// matches after unusable records have been dropped.
struct AnswerCase {
    const char* name;
    Answer get;      // the /api/get answer
    Answer search;   // the /api/search answer
    SearchStatus status;
    size_t rows;
};

TEST(Lrclib, AnswersOfEveryKind) {
    const Answer notFound{.status = "HTTP/1.0 404 Not Found", .body = kNotFound};
    // Unreadable JSON gives NothingFound because the HTTP exchange itself worked; ConnectFailed is
    // kept for transport and status errors. A 404 from the exact lookup is an ordinary miss, so
    // the search alone then decides the result. A failing search does not discard an exact match
    // already in hand.
    const std::vector<AnswerCase> cases = {
        {"synced", {.body = kSynced}, {.body = "[]"}, SearchStatus::Found, 1},
        {"plain only", notFound, {.body = "[" + kPlainOnly + "]"}, SearchStatus::Found, 1},
        {"instrumental is offered", notFound, {.body = "[" + kInstrumental + "]"}, SearchStatus::Found, 1},
        {"none", notFound, {.body = "[]"}, SearchStatus::NothingFound, 0},
        {"records without text are dropped", notFound, {.body = "[" + kEmpty + "]"}, SearchStatus::NothingFound, 0},
        {"malformed JSON", {.body = "{\"id\":"}, {.body = "[{\"id\":1,"}, SearchStatus::NothingFound, 0},
        {"JSON of the wrong shape", {.body = "[1,2]"}, {.body = "{\"a\":[]}"}, SearchStatus::NothingFound, 0},
        {"wrong field types", {.body = R"j({"id":"x","trackName":7,"syncedLyrics":["x"],"plainLyrics":"words"})j"},
         {.body = "[null, 3, \"x\"]"}, SearchStatus::Found, 1},
        {"search fails after an exact match", {.body = kSynced}, {.status = "HTTP/1.0 503 Busy"}, SearchStatus::Found, 1},
        {"search fails alone", notFound, {.status = "HTTP/1.0 503 Busy"}, SearchStatus::ConnectFailed, 0},
    };
    for (const AnswerCase& c : cases) {
        // Any target that is not the exact lookup gets the search answer. Singer, title and a
        // non-zero duration are passed below, so both requests are made and both halves of a case
        // are used.
        LyricsServer server([&](const std::string& target) -> Answer {
            return StartsWith(target, "/api/get") ? c.get : c.search;
        });
        const SearchOutcome out = SearchLyrics(ConfigFor(server), {u"The Lanterns", u"Glass Harbour", 201000});
        EXPECT_EQ(out.status, c.status) << c.name;
        EXPECT_EQ(out.matches.size(), c.rows) << c.name;
    }
}

// With nobody listening neither request gets through, and the user sees the same message number as
// for a failed download.
TEST(Lrclib, NetworkErrorsAreConnectionFailures) {
    LyricsServiceConfig config;
    config.source = LyricsSource::Lrclib;
    config.lrclibAddress = u"http://127.0.0.1:1";
    const SearchOutcome out = SearchLyrics(config, {u"The Lanterns", u"Glass Harbour", 201000});
    EXPECT_EQ(out.status, SearchStatus::ConnectFailed);
    EXPECT_EQ(MessageFor(out.status), 40114);
}

TEST(Lrclib, AnswerOverOneMebibyteFails) {
    // The padding alone fills 1 MiB, so the body is over the limit whatever the record's size. An
    // answer that merely could not be parsed would give NothingFound, so the ConnectFailed
    // expected below shows the size limit at work.
    const std::string big = "[" + kSynced + "," + std::string(1u << 20, ' ') + "]";
    LyricsServer server([&](const std::string&) -> Answer { return {.body = big}; });
    EXPECT_EQ(SearchLyrics(ConfigFor(server), {u"", u"Glass Harbour", 0}).status, SearchStatus::ConnectFailed);
}

// --- what is stored

class LrclibStore : public ::testing::Test {
protected:
    // The folder comes first because the paths after it are built from it. The track itself is
    // never written: its path alone is enough to find the lyrics beside it.
    test::TempDir dir{"lrclib"};
    std::u16string track = dir.Path16("Glass Harbour.mp3");
    std::u16string lrc = dir.Path16("Glass Harbour.lrc");
    std::u16string txt = dir.Path16("Glass Harbour.txt");
    LyricsOptions options;

    // Parses a record directly, without a search, so even the one without text that a search would
    // drop can be passed to a download. A record that does not parse fails the test but still
    // yields an empty match, so the caller can go on.
    static LyricsMatch Record(const std::string& json) {
        auto m = ParseLrclibRecord(json);
        EXPECT_TRUE(m.has_value());
        return m.value_or(LyricsMatch{});
    }
    // Existence means that the file can be read; the bytes are thrown away.
    bool Exists(const std::u16string& p) {
        std::string bytes;
        return ReadWholeFile(p, bytes);
    }
};

TEST_F(LrclibStore, SyncedLyricsAreStoredAsLrcAndReadBackAsCues) {
    const DownloadOutcome out = DownloadLyrics(Record(kSynced), lrc);
    ASSERT_EQ(out.status, DownloadStatus::Stored);
    EXPECT_EQ(MessageFor(out.status), 40118);
    // The stored path equals the requested one here; the plain text case below shows that it can
    // differ.
    EXPECT_EQ(out.storedPath, lrc);
    EXPECT_FALSE(Exists(txt));
    LyricsDocument doc;
    ASSERT_TRUE(doc.LoadForTrack(track, options));
    ASSERT_EQ(doc.CueCount(), 2);
    EXPECT_DOUBLE_EQ(doc.CueTime(0), 1.5);
    // The blank after the time tag belongs to the text and is kept, hence the leading space. The
    // tag [00:01.50] gives the time 1.5.
    EXPECT_EQ(doc.CueLine(0).text, u" Lights on the water");
    EXPECT_DOUBLE_EQ(doc.CueTime(1), 4.0);
    EXPECT_EQ(doc.CueLine(1).text, u" We sail before dawn");
}

TEST_F(LrclibStore, PlainLyricsOnlyAreStoredAsText) {
    const DownloadOutcome out = DownloadLyrics(Record(kPlainOnly), lrc);
    ASSERT_EQ(out.status, DownloadStatus::Stored);
    // The caller asked for the .lrc path, but words without times go to a .txt of the same name,
    // so callers must use storedPath and not their own target.
    EXPECT_EQ(out.storedPath, txt);
    EXPECT_FALSE(Exists(lrc));
    LyricsDocument doc;
    ASSERT_TRUE(doc.LoadForTrack(track, options));
    // A lower bound, and below it a comparison of just the first 18 characters, leave the reader
    // free to lay out plain lines in its own way.
    ASSERT_GE(doc.CueCount(), 2);
    EXPECT_EQ(doc.CueLine(0).text.substr(0, 18), u"Lights on the wate");
    // The reader spreads plain lines three seconds apart; no carriage return is left over.
    EXPECT_DOUBLE_EQ(doc.CueTime(1) - doc.CueTime(0), 3.0);
    EXPECT_EQ(doc.CueLine(0).text.find(u'\r'), std::u16string::npos);
}

TEST_F(LrclibStore, TextIsStoredInUtf16WhateverTheCodePage) {
    const std::string json = R"j({"id":5,"trackName":"x","artistName":"y","syncedLyrics":"[00:02.00]Größe 夜"})j";
    ASSERT_EQ(DownloadLyrics(Record(json), lrc).status, DownloadStatus::Stored);
    // The reader is told to assume another code page, and the umlaut, the sharp s and the Chinese
    // character must still come back unchanged. The stored file therefore has to show its own
    // encoding rather than depend on this option.
    options.codePage = 936;
    LyricsDocument doc;
    ASSERT_TRUE(doc.LoadForTrack(track, options));
    ASSERT_EQ(doc.CueCount(), 1);
    EXPECT_EQ(doc.CueLine(0).text, u"Größe 夜");
}

// Both outcomes must be decided before any file is touched: the old .lrc keeps its bytes and no
// .txt appears beside it.
TEST_F(LrclibStore, InstrumentalAndEmptyRecordsStoreNothing) {
    WriteFileAtomically(lrc, "old");
    EXPECT_EQ(DownloadLyrics(Record(kInstrumental), lrc).status, DownloadStatus::Instrumental);
    EXPECT_EQ(DownloadLyrics(Record(kEmpty), lrc).status, DownloadStatus::NoLyrics);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(lrc, bytes));
    EXPECT_EQ(bytes, "old");
    EXPECT_FALSE(Exists(txt));
}

}  // namespace
}  // namespace tl
