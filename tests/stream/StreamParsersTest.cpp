// The pure pieces of the stream client: where a URL's request goes, the answer's head, the ICY
// metadata stripper and the title in a block, the playlists stations hand out.
#include <gtest/gtest.h>

#include <random>

#include "stream/IcyMetadata.h"
#include "stream/ResponseHead.h"
#include "stream/StationPlaylist.h"
#include "stream/StreamUrl.h"
#include "tests/stream/ScriptServer.h"

namespace tl {
namespace {

TEST(StreamUrl, OnlyHttpAndHttpsInExactCase) {
    EXPECT_TRUE(IsStreamUrl(u"http://a/"));
    EXPECT_TRUE(IsStreamUrl(u"https://a/"));
    EXPECT_FALSE(IsStreamUrl(u"HTTP://a/"));
    EXPECT_FALSE(IsStreamUrl(u"Https://a/"));
    EXPECT_FALSE(IsStreamUrl(u"ftp://a/"));
    EXPECT_FALSE(IsStreamUrl(u"/music/http://a"));
}

TEST(StreamUrl, TargetsDirectAndThroughAProxy) {
    // A row with ok false checks the refusal alone; its remaining fields are fillers. In the other
    // rows host and port say where to connect, which is the proxy if there is one, while hostLine
    // keeps naming the station.
    struct Case {
        const char* url;
        const char* proxy;
        bool ok;
        const char* host;
        int port;
        bool tls;
        const char* path;
        const char* hostLine;
    };
    // A missing port, or a colon with nothing behind it, means 80 for http and 443 for https. A
    // query without a path gets a slash, so "?x=1" is requested as "/?x=1". Ports above 65535 or
    // with trailing letters are refused, not cut down to something usable. The host line carries
    // neither the port nor the brackets of an IPv6 address.
    const Case cases[] = {
        {"http://radio.example:8000/live/a.mp3", "", true, "radio.example", 8000, false, "/live/a.mp3", "radio.example"},
        {"http://radio.example", "", true, "radio.example", 80, false, "/", "radio.example"},
        {"http://radio.example:", "", true, "radio.example", 80, false, "/", "radio.example"},
        {"http://radio.example?x=1", "", true, "radio.example", 80, false, "/?x=1", "radio.example"},
        {"https://radio.example/s", "", true, "radio.example", 443, true, "/s", "radio.example"},
        {"https://radio.example:8443", "", true, "radio.example", 8443, true, "/", "radio.example"},
        {"http://[::1]:9000/s", "", true, "::1", 9000, false, "/s", "::1"},
        // Through a proxy the whole URL is the path, with or without "http://" on the proxy.
        {"http://radio.example:8000/s", "proxy.lan:3128", true, "proxy.lan", 3128, false,
         "http://radio.example:8000/s", "radio.example"},
        {"http://radio.example/s", "http://proxy.lan:3128/", true, "proxy.lan", 3128, false, "http://radio.example/s",
         "radio.example"},
        {"http://radio.example/s", "proxy.lan", true, "proxy.lan", 80, false, "http://radio.example/s", "radio.example"},
        // An encrypted stream never goes through a plain proxy in the clear.
        {"https://radio.example/s", "proxy.lan:3128", false, "", 0, false, "", ""},
        {"http:///s", "", false, "", 0, false, "", ""},
        {"http://radio.example:99999/", "", false, "", 0, false, "", ""},
        {"http://radio.example:8x/", "", false, "", 0, false, "", ""},
        {"HTTP://radio.example/", "", false, "", 0, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " via " + c.proxy);
        StreamTarget t;
        ASSERT_EQ(ResolveStreamTarget(c.url, c.proxy, t), c.ok);
        // After a refusal nothing is expected of the target's contents.
        if (!c.ok) continue;
        EXPECT_EQ(t.host, c.host);
        EXPECT_EQ(t.port, c.port);
        EXPECT_EQ(t.tls, c.tls);
        EXPECT_EQ(t.path, c.path);
        EXPECT_EQ(t.hostLine, c.hostLine);
    }
}

// An absolute stream URL replaces the old one, and a path starting with a slash is put behind the
// old scheme, host and port. Whatever else arrives, be it a relative name, another scheme or
// nothing, gives an empty string, which callers have to take as no usable target.
TEST(StreamUrl, RedirectLocations) {
    EXPECT_EQ(RedirectUrl("http://a:8000/x", "https://b/y"), "https://b/y");
    EXPECT_EQ(RedirectUrl("http://a:8000/x", "/y?z"), "http://a:8000/y?z");
    EXPECT_EQ(RedirectUrl("https://a", "/y"), "https://a/y");
    EXPECT_EQ(RedirectUrl("http://a/x", "y"), "");
    EXPECT_EQ(RedirectUrl("http://a/x", "ftp://b/"), "");
    EXPECT_EQ(RedirectUrl("http://a/x", ""), "");
}

TEST(ResponseHead, StatusLinesOfHttpAndIcy) {
    struct Case {
        std::string text;
        ResponseHead::Status status;
        int code;
    };
    // An unfinished status line gives kIncomplete with code 0, because "HTTP/1.0 20" may still
    // grow into 200. Once that line is complete its code is known, even while headers are still
    // missing. Bare line feeds end lines as well as CR LF does.
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\n\r\n", ResponseHead::kAudio, 200},
        {"ICY 200 OK\r\nicy-name:x\r\n\r\n", ResponseHead::kAudio, 200},
        {"HTTP/1.1 302 Found\r\nLocation: http://b/\r\n\r\n", ResponseHead::kRedirect, 302},
        {"HTTP/1.1 301 Moved\r\nLocation: https://b/\r\n\r\n", ResponseHead::kRedirect, 301},
        {"HTTP/1.0 404 Not Found\r\n\r\n", ResponseHead::kBad, 404},
        {"HTTP/1.0 404 Not Found\r\n", ResponseHead::kBad, 404},   // known bad before the head ends
        {"garbage\r\n\r\n", ResponseHead::kBad, 0},
        {"HTTP/1.0\r\n\r\n", ResponseHead::kBad, 0},
        {"HTTP/1.0 200 OK\r\nicy-name: x\r\n", ResponseHead::kIncomplete, 200},
        {"HTTP/1.0 20", ResponseHead::kIncomplete, 0},
        {"ICY 200 OK\n\nrest", ResponseHead::kAudio, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ResponseHead h = ParseResponseHead(c.text);
        EXPECT_EQ(h.status, c.status);
        EXPECT_EQ(h.code, c.code);
    }
}

TEST(ResponseHead, StationHeadersWithIceWinning) {
    // The mixed spellings are deliberate: header names match in any case, blanks around values go,
    // and the value starts after the first colon, so the one inside the URL survives. The content
    // type comes out in lower case without its parameters, ready for plain comparison.
    const std::string text =
        "ICY 200 OK\r\n"
        "icy-name:  Icy Name\r\n"
        "ice-name: Ice Name\r\n"
        "ICY-GENRE: Jazz \r\n"
        "icy-url:http://station.example\r\n"
        "icy-metaint: 16000\r\n"
        "Content-Type: Audio/MPEG; charset=x\r\n"
        "\r\n"
        "AUDIO";
    const ResponseHead h = ParseResponseHead(text);
    ASSERT_EQ(h.status, ResponseHead::kAudio);
    EXPECT_EQ(h.name, "Ice Name");
    EXPECT_EQ(h.genre, "Jazz");
    EXPECT_EQ(h.url, "http://station.example");
    EXPECT_TRUE(h.stationHeaders);
    EXPECT_EQ(h.metaInterval, 16000u);
    EXPECT_EQ(h.contentType, "audio/mpeg");
    // headBytes counts up to and including the blank line. The bytes behind it arrived in the same
    // read but already belong to the stream, so dropping them would lose its beginning and put the
    // metadata count off.
    EXPECT_EQ(text.substr(h.headBytes), "AUDIO");
}

TEST(ResponseHead, NoStationHeadersAndOddIntervals) {
    EXPECT_FALSE(ParseResponseHead("HTTP/1.0 200 OK\r\nServer: x\r\n\r\n").stationHeaders);
    // The number does not fit the uint32_t that the stripper takes. Cut to 32 bits it would be
    // 1215752191, a plausible interval that is wrong; 0 means no metadata instead.
    EXPECT_EQ(ParseResponseHead("HTTP/1.0 200 OK\r\nicy-metaint: 99999999999\r\n\r\n").metaInterval, 0u);
    EXPECT_EQ(ParseResponseHead("HTTP/1.0 200 OK\r\nicy-metaint: x\r\n\r\n").metaInterval, 0u);
    // A header name only counts at the start of a line.
    EXPECT_EQ(ParseResponseHead("HTTP/1.0 200 OK\r\nX-icy-metaint: 5\r\n\r\n").metaInterval, 0u);
}

TEST(ResponseHead, EndlessHeadIsBadAtItsLimit) {
    std::string text = "HTTP/1.0 200 OK\r\n";
    while (text.size() < kMaxResponseHead) text += "X-Filler: aaaaaaaaaaaaaaaaaaaa\r\n";
    // Below the limit an unfinished head is kIncomplete, which asks for more bytes. At the limit
    // it has to turn bad, or a reader would go on collecting forever. The second case has no line
    // end at all, so the limit cannot depend on complete lines.
    EXPECT_EQ(ParseResponseHead(text).status, ResponseHead::kBad);
    EXPECT_EQ(ParseResponseHead(std::string(kMaxResponseHead, 'A')).status, ResponseHead::kBad);
}

// A block as the stripper hands it on: the text padded with NULs to a multiple of 16.
std::string Block(std::string_view text) {
    std::string b(text);
    // Rounds up to whole units of 16, the unit of the length byte: 30 characters become 32, 32
    // stay 32, and an empty text stays empty.
    b.resize((b.size() + 15) / 16 * 16, '\0');
    return b;
}

// Runs audio with metadata through a stripper in the given chunk sizes (cycled); returns the
// audio it kept and the blocks it completed.
struct Stripped {
    std::string audio;
    std::vector<std::string> blocks;
};
// The stripper keeps its place in the stream between calls, so one instance must see all the
// chunks in order. The chunk list must not be empty, and it needs a size above zero or the loop
// would never advance.
Stripped StripInChunks(const std::string& stream, uint32_t interval, const std::vector<size_t>& chunks) {
    Stripped out;
    IcyMetaStripper s(interval);
    // The view is copied into a string at once, because the blocks are examined long after the
    // callback has returned.
    s.OnBlock([&](std::string_view b) { out.blocks.emplace_back(b); });
    // Strip works in place, moving the audio it keeps to the front of the chunk, so it gets a copy
    // and the caller's stream stays intact.
    std::string copy = stream;
    size_t at = 0;
    for (size_t i = 0; at < copy.size(); ++i) {
        const size_t n = std::min(chunks[i % chunks.size()], copy.size() - at);
        auto* p = reinterpret_cast<uint8_t*>(copy.data() + at);
        const size_t kept = s.Strip(p, n);
        out.audio.append(copy, at, kept);
        // The position moves on by what was handed in, not by what was kept. A first chunk of
        // 16001 bytes at interval 16000 keeps 16000 bytes and uses up the length byte too.
        at += n;
    }
    return out;
}

// A repeating alphabet makes a lost, doubled or left-over byte visible, since it shifts the
// letters behind it; constant audio would hide where it happened.
std::string Audio(size_t n) {
    std::string a(n, '\0');
    for (size_t i = 0; i < n; ++i) a[i] = static_cast<char>('A' + i % 26);
    return a;
}

TEST(IcyMetaStripper, AnyChunkSplitKeepsTheAudioAndJoinsBlocks) {
    const std::string audio = Audio(50000);
    const std::string stream = test::WithIcyMetadata(audio, 16000, [](int i) {
        return i == 1 ? std::string() : "StreamTitle='Song " + std::to_string(i) + "';StreamUrl='http://x/';";
    });
    // The sizes aim at the seams: single bytes, a chunk ending just before the first length byte
    // (16000), one ending just behind it (16001), one starting on the last audio byte before it
    // (15999, 2), and the whole stream at once.
    const std::vector<std::vector<size_t>> splits = {{1}, {2048}, {7, 3000, 1}, {16000}, {16001}, {100000}, {15999, 2}};
    for (const auto& split : splits) {
        SCOPED_TRACE(split.front());
        const Stripped r = StripInChunks(stream, 16000, split);
        EXPECT_EQ(r.audio, audio);
        // Block 1 had a zero length byte: one byte removed, no block.
        ASSERT_EQ(r.blocks.size(), 2u);
        EXPECT_EQ(ParseStreamTitle(r.blocks[0]), "Song 0");
        EXPECT_EQ(ParseStreamTitle(r.blocks[1]), "Song 2");
    }
}

TEST(IcyMetaStripper, RandomSplitsAndLongestBlocks) {
    std::mt19937 rng(7);
    const std::string audio = Audio(20000);
    const std::string stream = test::WithIcyMetadata(audio, 100, [](int i) { return std::string(4080, char('a' + i % 26)); });
    for (int round = 0; round < 20; ++round) {
        std::vector<size_t> split;
        // The added 1 keeps sizes above zero, and up to 5000 bytes a chunk can swallow a whole
        // block of 4080 together with audio on both sides.
        for (int i = 0; i < 50; ++i) split.push_back(1 + rng() % 5000);
        const Stripped r = StripInChunks(stream, 100, split);
        EXPECT_EQ(r.audio, audio);
        // 20000 bytes make 200 intervals, but no block follows the last one, which leaves 199.
        // Block 3 is filled with 'a' + 3, hence the 'd' below.
        ASSERT_EQ(r.blocks.size(), 199u);
        EXPECT_EQ(r.blocks[3], std::string(4080, 'd'));
    }
}

TEST(IcyMetaStripper, NoIntervalStripsNothing) {
    const std::string stream = test::WithIcyMetadata(Audio(100), 10, [](int) { return "StreamTitle='x';"; });
    const Stripped r = StripInChunks(stream, 0, {33});
    // With interval 0 even the length bytes and title blocks pass through, as nothing tells them
    // from audio.
    EXPECT_EQ(r.audio, stream);
    EXPECT_TRUE(r.blocks.empty());
}

TEST(StreamTitle, EndsAtTheClosingQuoteAndSemicolon) {
    struct Case {
        std::string block;
        std::optional<std::string> title;
    };
    // The first quote-semicolon pair ends the title, so a lone quote or a lone semicolon stays in
    // it. An empty title is a result of its own, different from nullopt, which means that no
    // finished title was found. A NUL ends the text, so a closing pair behind it does not count;
    // those rows give their length, as a literal would otherwise stop at the NUL. Control
    // characters become spaces.
    const Case cases[] = {
        {"StreamTitle='Artist - Song';StreamUrl='http://x/';", "Artist - Song"},
        {"StreamTitle='Rock; Roll';", "Rock; Roll"},
        {"StreamTitle='It's here';", "It's here"},
        {"StreamTitle='a';b';", "a"},
        {"StreamTitle='';", ""},
        {"StreamUrl='x';StreamTitle='Second';", "Second"},
        {"StreamTitle='no end", std::nullopt},
        {"StreamTitle='no semicolon'", std::nullopt},
        {"StreamUrl='x';", std::nullopt},
        {std::string("StreamTitle='cut\0here';", 23), std::nullopt},
        {std::string("StreamTitle='x';\0\0\0\0", 20), "x"},
        {"StreamTitle='line\nbreak\x01';", "line break "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(ParseStreamTitle(c.block), c.title);
        // Once more with the padding a real block has, which must not change the result.
        EXPECT_EQ(ParseStreamTitle(Block(c.block)), c.title);
    }
}

TEST(StreamTitle, TextIsUtf8WhenValidAndCutWhole) {
    EXPECT_EQ(StationTextToUtf16("Caf\xC3\xA9", 259), u"Caf\u00E9");
    EXPECT_EQ(StationTextToUtf16("ab", 1), u"a");
    // The limit counts UTF-16 units. This character needs two, so with room for one it is left out
    // entirely, and the x behind it does not move up into the gap.
    EXPECT_EQ(StationTextToUtf16("\xF0\x9F\x8E\xB5x", 1), u"");   // no half surrogate pair
    // Not UTF-8: the system code page (the tests run in a UTF-8 or plain locale, where the bad
    // byte is replaced rather than dropped).
    const std::u16string latin = StationTextToUtf16("Caf\xE9", 259);
    EXPECT_EQ(latin.size(), 4u);
    EXPECT_EQ(latin.substr(0, 3), u"Caf");
}

// An audio type or a playlist type settles the matter. With text/plain or no type the extension
// decides, in any case and without the query. It is taken from the path, so a host that ends in
// .m3u does not count.
TEST(StationPlaylist, KindByContentTypeThenExtension) {
    EXPECT_EQ(StationPlaylistKindOf("audio/x-mpegurl", "http://a/listen"), StationPlaylistKind::kM3u);
    EXPECT_EQ(StationPlaylistKindOf("audio/x-scpls", "http://a/listen"), StationPlaylistKind::kPls);
    EXPECT_EQ(StationPlaylistKindOf("text/plain", "http://a/radio.PLS?x=1"), StationPlaylistKind::kPls);
    EXPECT_EQ(StationPlaylistKindOf("", "http://a/radio.m3u"), StationPlaylistKind::kM3u);
    // A server that says it sends audio is believed whatever the name.
    EXPECT_EQ(StationPlaylistKindOf("audio/mpeg", "http://a/radio.m3u"), StationPlaylistKind::kNone);
    EXPECT_EQ(StationPlaylistKindOf("", "http://a.m3u/stream"), StationPlaylistKind::kNone);
}

TEST(StationPlaylist, StreamUrlsInOrder) {
    // A leading byte order mark, comments, blank lines and local files are skipped, trailing
    // blanks are trimmed, and a repeated address is kept once at its first place.
    EXPECT_EQ(StationPlaylistUrls(StationPlaylistKind::kM3u,
                                  "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:-1,Radio\r\nhttp://a/1\r\n\r\nlocal.mp3\nhttps://b/2 \n"
                                  "http://a/1\n"),
              (std::vector<std::string>{"http://a/1", "https://b/2"}));
    // Keys match in any case and with blanks around the equals sign, but File needs a number
    // behind it, so FileX is passed over.
    EXPECT_EQ(StationPlaylistUrls(StationPlaylistKind::kPls,
                                  "[playlist]\nNumberOfEntries=2\nFile1=http://a/1\r\nTitle1=x\nfile2 = https://b/2\n"
                                  "FileX=http://c/\nLength1=-1\n"),
              (std::vector<std::string>{"http://a/1", "https://b/2"}));
    EXPECT_TRUE(StationPlaylistUrls(StationPlaylistKind::kPls, "<html>not a playlist</html>").empty());
}

}  // namespace
}  // namespace tl
