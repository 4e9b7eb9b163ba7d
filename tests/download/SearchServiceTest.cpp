// The search service: the base document, the cached search address, the request, the answer
// lines, against a service on 127.0.0.1.
#include <gtest/gtest.h>

#include <array>

#include "lyrics/download/LyricsDownload.h"
#include "lyrics/download/SearchService.h"
#include "tests/download/DownloadTestServer.h"

namespace tl {
namespace {

using test::Answer;
using test::LyricsServer;
using test::U16;

// Gives what follows the first '?', or an empty string when there is none, so a test can compare
// the parameters without the path.
std::string Query(const std::string& target) {
    const size_t q = target.find('?');
    return q == std::string::npos ? std::string() : target.substr(q + 1);
}

// Leaves searchAddress unset, so a search with this config first fetches the base document from
// the server. A test that sets searchAddress afterwards skips that step.
LyricsServiceConfig ConfigFor(const LyricsServer& server) {
    LyricsServiceConfig c;
    c.source = LyricsSource::SearchService;
    c.baseDocument = server.Url16("/songsearch.htm");
    return c;
}

// --- the answer lines

struct LineCase {
    const char* name;
    std::string answer;
    // Singer, song and address expected for each match, in that order. An empty list means the
    // answer yields no match at all.
    std::vector<std::array<std::u16string, 3>> rows;
};

// A line counts once it holds two backticks: the first two split it, and whatever follows belongs
// to the address. So "``" is a match with three empty fields, while "Abba`Waterloo" is dropped and
// the line after it is still read. CR and LF each end a line.
TEST(SearchAnswer, LinesAndSeparators) {
    const std::vector<LineCase> cases = {
        {"one line", "Abba`Waterloo`http://x/a.lrc", {{u"Abba", u"Waterloo", u"http://x/a.lrc"}}},
        {"one separator is ignored", "Abba`Waterloo\nB`S`http://x/b.lrc", {{u"B", u"S", u"http://x/b.lrc"}}},
        {"third separator stays in the address", "A`S`http://x/a`b.lrc", {{u"A", u"S", u"http://x/a`b.lrc"}}},
        {"CR, LF and empty lines", "\r\n\r\nA`S`u1\r\n\n\rB`T`u2\r", {{u"A", u"S", u"u1"}, {u"B", u"T", u"u2"}}},
        {"empty fields are kept", "``", {{u"", u"", u""}}},
        {"no separator", "nothing here\n", {}},
        {"empty answer", "", {}},
    };
    for (const LineCase& c : cases) {
        const std::vector<LyricsMatch> got = ParseSearchAnswer(c.answer);
        // Has to stop the test on a mismatch, because the loop below indexes the expected rows by
        // the number of matches found.
        ASSERT_EQ(got.size(), c.rows.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].singer, c.rows[i][0]) << c.name;
            EXPECT_EQ(got[i].song, c.rows[i][1]) << c.name;
            EXPECT_EQ(got[i].address, c.rows[i][2]) << c.name;
            EXPECT_FALSE(got[i].fromLrclib);
        }
    }
}

TEST(SearchAnswer, EscapingOfSingerAndTitle) {
    // Digits are escaped along with the space: ' ' becomes %20 and '2' becomes %32, while letters
    // stay as they are.
    EXPECT_EQ(EscapeSearchText(u"Abba 2"), "Abba%20%32");
    EXPECT_EQ(EscapeSearchText(u""), "");
    EXPECT_EQ(EscapeSearchText(u"a&b=c?"), "a%26b%3Dc%3F");
    // Too long for the service: cut at whole characters (three bytes each escaped).
    const std::string cut = EscapeSearchText(std::u16string(200, u'1'));
    // 200 digits would take 600 bytes escaped. The 258 bytes kept are 86 whole groups of three, so
    // no escape is split.
    EXPECT_EQ(cut.size(), 258u);
    EXPECT_EQ(cut.substr(0, 6), "%31%31");
    EXPECT_EQ(BaseDocumentAddress(u"lyrics.example"), u"http://lyrics.example/songsearch.htm");
    EXPECT_EQ(BaseDocumentAddress(u"http://h:81"), u"http://h:81/songsearch.htm");
    EXPECT_EQ(BaseDocumentAddress(u"http://h/x/songsearch.htm"), u"http://h/x/songsearch.htm");
    EXPECT_EQ(BaseDocumentAddress(u""), u"");
}

// --- against a service

TEST(SearchService, BaseDocumentThenRequestWithEveryField) {
    // The base document on one server names the search script on another.
    LyricsServer service([&](const std::string&) -> Answer { return {.body = "Abba`Waterloo`http://x/w.lrc\n"}; });
    // This handler asks the other server for its address when a request arrives, so that server is
    // declared first and is destroyed last.
    LyricsServer real([&](const std::string& target) -> Answer {
        if (target == "/songsearch.htm") return {.body = service.Url("/search.php")};
        return {};
    });
    LyricsServiceConfig config = ConfigFor(real);
    const SearchOutcome out = SearchLyrics(config, {u"Abba 2", u"Waterloo", 0});
    EXPECT_EQ(out.status, SearchStatus::Found);
    ASSERT_EQ(out.matches.size(), 1u);
    EXPECT_EQ(out.matches[0].address, u"http://x/w.lrc");
    // The address learned from the base document is handed back for the caller to keep. The
    // optional has three meanings: a value to store, an empty string to forget the old one, and
    // unset for no change.
    ASSERT_TRUE(out.searchAddress.has_value());
    EXPECT_EQ(*out.searchAddress, service.Url16("/search.php"));
    ASSERT_EQ(service.Targets().size(), 1u);
    EXPECT_EQ(service.Targets()[0],
              "/search.php?singer=Abba%20%32&title=Waterloo&lang=ENG&user=qivromet&pass=qivromet&count=15");
    // The service's user agent, and nothing asked of a cache.
    const std::string head = service.Requests().at(0);
    EXPECT_NE(head.find("User-Agent: Tunelume (WindowsCE)\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("Cache-Control: no-cache\r\n"), std::string::npos) << head;
}

TEST(SearchService, BaseDocumentEndingInALineBreakIsUsedUnchanged) {
    // Answers whatever path it is asked for, so the search still succeeds although the line break
    // has become part of the path.
    LyricsServer server([&](const std::string&) -> Answer {
        return {.body = "A`S`http://x/a.lrc"};
    });
    LyricsServer front([&](const std::string&) -> Answer {
        return {.body = server.Url("/search.php") + "\r\n"};
    });
    const SearchOutcome out = SearchLyrics(ConfigFor(front), {u"", u"Song", 0});
    ASSERT_TRUE(out.searchAddress.has_value());
    EXPECT_EQ(*out.searchAddress, server.Url16("/search.php") + u"\r\n");
    // The line break travels inside the request, before the query.
    ASSERT_EQ(server.Targets().size(), 1u);
    // 28 characters cover the 11 of the path, 6 for the escaped CR and LF, and the first 11 of the
    // query.
    EXPECT_EQ(server.Targets()[0].substr(0, 28), "/search.php%0D%0A?singer=&ti");
    EXPECT_EQ(out.status, SearchStatus::Found);
}

TEST(SearchService, EmptySingerIsSentAsEmptyParameter) {
    LyricsServer service([](const std::string&) -> Answer { return {.body = "A`B`c"}; });
    LyricsServiceConfig config = ConfigFor(service);
    config.searchAddress = service.Url16("/s.php");
    const SearchOutcome out = SearchLyrics(config, {u"", u"T", 0});
    ASSERT_EQ(service.Targets().size(), 1u);   // the cached address: no base document
    EXPECT_EQ(Query(service.Targets()[0]), "singer=&title=T&lang=ENG&user=qivromet&pass=qivromet&count=15");
    // Unset because the cached address worked and nothing new was learned.
    EXPECT_FALSE(out.searchAddress.has_value());
}

TEST(SearchService, UserAndPasswordComeFromTheSettings) {
    LyricsServer service([](const std::string&) -> Answer { return {.body = "A`B`c"}; });
    LyricsServiceConfig config = ConfigFor(service);
    config.searchAddress = service.Url16("/s.php");
    config.user = u"me";
    // The space checks that the password is escaped like the singer and title: it must arrive as
    // pa%20ss.
    config.pass = u"pa ss";
    SearchLyrics(config, {u"x", u"T", 0});
    EXPECT_EQ(Query(service.Targets().at(0)), "singer=x&title=T&lang=ENG&user=me&pass=pa%20ss&count=15");
}

// The first search goes straight to the cached address and fails, which returns an empty address.
// Storing that makes the second search begin at the base document, which leads back to the same
// failing script, hence two searches but one base request.
TEST(SearchService, FailedSearchForgetsTheCachedAddressAndTheNextAsksTheBaseAgain) {
    int searches = 0;
    LyricsServer service([&](const std::string& target) -> Answer {
        if (target == "/songsearch.htm") return {.body = "SELF"};
        ++searches;
        // The body alone would parse as a match, so the failure can only come from the status
        // line.
        return {.status = "HTTP/1.0 500 Internal Server Error", .body = "A`B`c"};
    });
    LyricsServer front([&](const std::string&) -> Answer { return {.body = service.Url("/s.php")}; });
    LyricsServiceConfig config = ConfigFor(front);
    config.searchAddress = service.Url16("/s.php");
    SearchOutcome out = SearchLyrics(config, {u"", u"T", 0});
    EXPECT_EQ(out.status, SearchStatus::ConnectFailed);
    EXPECT_EQ(MessageFor(out.status), 40114);
    ASSERT_TRUE(out.searchAddress.has_value());
    EXPECT_TRUE(out.searchAddress->empty());
    EXPECT_TRUE(front.Targets().empty());

    config.searchAddress = *out.searchAddress;
    out = SearchLyrics(config, {u"", u"T", 0});
    EXPECT_EQ(front.Targets().size(), 1u);   // asked the base document again
    EXPECT_EQ(searches, 2);
}

TEST(SearchService, UnreachableOrEmptyBaseDocumentIsAConnectionFailure) {
    LyricsServer empty([](const std::string&) -> Answer { return {.body = ""}; });
    SearchOutcome out = SearchLyrics(ConfigFor(empty), {u"", u"T", 0});
    EXPECT_EQ(out.status, SearchStatus::ConnectFailed);
    // Unset, not empty: no address was obtained and none was cached, so the caller has nothing to
    // change.
    EXPECT_FALSE(out.searchAddress.has_value());

    // The body is not empty here, so this shows that an error page is not taken for a search
    // address.
    LyricsServer missing([](const std::string&) -> Answer { return {.status = "HTTP/1.0 404 Not Found", .body = "x"}; });
    EXPECT_EQ(SearchLyrics(ConfigFor(missing), {u"", u"T", 0}).status, SearchStatus::ConnectFailed);

    LyricsServiceConfig closed;
    // Relies on nothing listening on port 1 of the local machine, so that the connection is
    // refused.
    closed.baseDocument = u"http://127.0.0.1:1/songsearch.htm";
    EXPECT_EQ(SearchLyrics(closed, {u"", u"T", 0}).status, SearchStatus::ConnectFailed);
}

// The title is checked before any network use: not even the base document is requested, and a
// singer alone is not enough.
TEST(SearchService, EmptyTitleAsksNothing) {
    LyricsServer service([](const std::string&) -> Answer { return {.body = "A`B`c"}; });
    const SearchOutcome out = SearchLyrics(ConfigFor(service), {u"singer", u"", 0});
    EXPECT_EQ(out.status, SearchStatus::NoTitle);
    EXPECT_EQ(MessageFor(out.status), 40121);
    EXPECT_TRUE(service.Targets().empty());
}

TEST(SearchService, AnswerWithoutUsableLineFindsNothing) {
    // One line has a single separator and the other none, so both are dropped. The service did
    // answer, so the status differs from a failed connection.
    LyricsServer service([](const std::string&) -> Answer { return {.body = "no`match\nstill nothing\n"}; });
    LyricsServiceConfig config = ConfigFor(service);
    config.searchAddress = service.Url16("/s.php");
    const SearchOutcome out = SearchLyrics(config, {u"", u"T", 0});
    EXPECT_EQ(out.status, SearchStatus::NothingFound);
    EXPECT_EQ(MessageFor(out.status), 40120);
}

TEST(SearchService, AnswerIsCutAtTenThousandBytes) {
    // A four-byte line that is ignored, then 100-byte lines: line 99 spans bytes 9904 to 10003,
    // so the cut takes the last three bytes of its address (and its line feed).
    std::string answer = "x`y\n";
    for (int i = 0; i < 300; ++i) {
        std::string line = "S" + std::to_string(i) + "`T`http://x/";
        // Pads each line to 99 characters, so that with the line feed it is exactly 100 bytes
        // however many digits the number has.
        line += std::string(99 - line.size(), 'a') + "\n";
        answer += line;
    }
    LyricsServer service([&](const std::string&) -> Answer { return {.body = answer}; });
    LyricsServiceConfig config = ConfigFor(service);
    config.searchAddress = service.Url16("/s.php");
    const SearchOutcome out = SearchLyrics(config, {u"", u"T", 0});
    ASSERT_EQ(out.status, SearchStatus::Found);
    ASSERT_EQ(out.matches.size(), 100u);
    // 99 characters less the 5 of "S0`T`" leave 94. The cut line has 96 less the 6 of "S99`T`",
    // which is 90.
    EXPECT_EQ(out.matches.front().address.size(), 94u);
    EXPECT_EQ(out.matches.back().singer, u"S99");
    EXPECT_EQ(out.matches.back().address.size(), 90u);
    EXPECT_EQ(out.matches, ParseSearchAnswer(std::string_view(answer).substr(0, 10000)));
}

}  // namespace
}  // namespace tl
