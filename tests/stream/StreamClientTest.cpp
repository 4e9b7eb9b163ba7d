// The stream client against a scripted server on 127.0.0.1: the request it sends, the answers it
// takes, redirects, titles, the end of a stream and the block counts.
#include <gtest/gtest.h>

#include <future>

#include "stream/StreamClient.h"
#include "tests/stream/ScriptServer.h"
#include "tests/stream/StreamTestUtil.h"

namespace tl {
namespace {

using namespace std::chrono_literals;
using test::Head;
using test::ReadAll;
using test::ScriptServer;
using test::ServerConn;
using test::U16;

// The pattern does not repeat every 256 bytes: i / 251 shifts it, so byte 256 is 1 (from 1792 +
// 1), not 0 like byte 0. A lost, doubled or moved chunk therefore shows up when whole streams are
// compared.
std::string Audio(size_t n) {
    std::string a(n, '\0');
    for (size_t i = 0; i < n; ++i) a[i] = static_cast<char>(i * 7 + i / 251);
    return a;
}

// Servers are locals of the test bodies, so they are gone, with their scripts stopped, before the
// client is destroyed.
class StreamClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        client.SetNotifyWindow(&sink);
        client.SetUserAgent(u"TestAgent/1");
    }
    // Declared before client, so it is destroyed after it: the client posts to it.
    test::TitleSink sink;
    StreamClient client;
};

TEST_F(StreamClientTest, RequestCarriesPathHostWithoutPortAndMetadataWish) {
    // The answer carries no length; the body ends when the script returns and the server closes
    // the connection.
    ScriptServer server([](ServerConn& c) { c.Send(Head("HTTP/1.0 200 OK", {"Content-Type: audio/mpeg"}) + "abc"); });
    ASSERT_TRUE(client.SetUrl(U16(server.Url("/live/a.mp3?x=1"))));
    ASSERT_TRUE(client.Start()) << client.LastError();
    EXPECT_EQ(ReadAll(client), "abc");
    ASSERT_EQ(server.Requests().size(), 1u);
    // Compared whole, so the order and spelling of the headers count, and Host leaves out the port
    // that the address has.
    EXPECT_EQ(server.Requests()[0],
              "GET /live/a.mp3?x=1 HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\nIcy-MetaData:1\r\n"
              "User-Agent: TestAgent/1\r\n\r\n");
    EXPECT_TRUE(client.EndOfStream());
}

TEST_F(StreamClientTest, UrlWithoutPathAsksForTheRoot) {
    ScriptServer server([](ServerConn& c) { c.Send(Head("HTTP/1.0 200 OK", {}) + "x"); });
    const std::string url = server.Url("");
    ASSERT_TRUE(client.SetUrl(U16(url)));
    ASSERT_TRUE(client.Start());
    // Sixteen characters are exactly the request line with its line end.
    EXPECT_EQ(server.Requests().at(0).substr(0, 16), "GET / HTTP/1.0\r\n");
}

TEST_F(StreamClientTest, ProxyGetsTheWholeUrlAsPath) {
    ScriptServer proxy([](ServerConn& c) { c.Send(Head("HTTP/1.0 200 OK", {}) + "via proxy"); });
    client.SetUseProxy(true);
    client.SetProxy(U16("http://127.0.0.1:" + std::to_string(proxy.Port())));
    ASSERT_TRUE(client.SetUrl(u"http://radio.example:8000/stream"));
    ASSERT_TRUE(client.Start()) << client.LastError();
    EXPECT_EQ(ReadAll(client), "via proxy");
    // 70 characters take in the request line (47), the Host line (21) and the first two letters of
    // Accept.
    EXPECT_EQ(proxy.Requests().at(0).substr(0, 70),
              std::string("GET http://radio.example:8000/stream HTTP/1.0\r\nHost: radio.example\r\nAccept")
                  .substr(0, 70));
    // The proxy setting is ignored while it is switched off.
    client.Stop();
    client.SetUseProxy(false);
    // Nothing listens on port 1. Were the proxy still used, its script would answer and Start
    // would succeed.
    ASSERT_TRUE(client.SetUrl(U16("http://127.0.0.1:1/never")));
    EXPECT_FALSE(client.Start());
}

TEST_F(StreamClientTest, IcyStatusAndStationTexts) {
    ScriptServer server([](ServerConn& c) {
        // Two genre headers are sent, and the one from ice-genre has to be reported.
        c.Send(Head("ICY 200 OK", {"icy-name:Radio One", "icy-genre:Pop", "ice-genre:Jazz", "icy-url:http://one.example"}) +
               "data");
    });
    std::u16string name, genre, url;
    EXPECT_FALSE(client.GetStationInfo(name, genre, url));
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    ASSERT_TRUE(client.Start());
    EXPECT_TRUE(client.StationHeadersSeen());
    ASSERT_TRUE(client.GetStationInfo(name, genre, url));
    EXPECT_EQ(name, u"Radio One");
    EXPECT_EQ(genre, u"Jazz");
    EXPECT_EQ(url, u"http://one.example");
    EXPECT_EQ(ReadAll(client), "data");
    client.Reset();
    EXPECT_FALSE(client.GetStationInfo(name, genre, url));
    EXPECT_EQ(client.Url(), u"");
}

TEST_F(StreamClientTest, NotFoundFailsWithTheStatus) {
    ScriptServer server([](ServerConn& c) { c.Send(Head("HTTP/1.0 404 Not Found", {}) + "<html>"); });
    ASSERT_TRUE(client.SetUrl(U16(server.Url("/gone"))));
    EXPECT_FALSE(client.Start());
    EXPECT_NE(client.LastError().find("404"), std::string::npos) << client.LastError();
    EXPECT_FALSE(client.Receiving());
    // Starts at 1 so the zeros below show that BufferInfo wrote them.
    uint32_t total = 1, used = 1;
    client.BufferInfo(total, used);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(used, 0u);
}

TEST_F(StreamClientTest, RedirectChainIsFollowed) {
    std::string target;
    ScriptServer server([&](ServerConn& c) {
        const std::string& r = c.Request();
        // rfind from position 0 is a prefix test; the space after the path keeps longer paths out.
        // /a answers with a full address and /b with a bare path, so both kinds of redirect are
        // covered.
        if (r.rfind("GET /a ", 0) == 0) c.Send(Head("HTTP/1.1 302 Found", {"Location: " + target}));
        else if (r.rfind("GET /b ", 0) == 0) c.Send(Head("HTTP/1.1 302 Found", {"Location: /c"}));
        else if (r.rfind("GET /c ", 0) == 0) c.Send(Head("ICY 200 OK", {}) + "final");
    });
    // The port is known only once the server exists, so the script holds target by reference; it
    // is filled before the client connects.
    target = server.Url("/b");
    ASSERT_TRUE(client.SetUrl(U16(server.Url("/a"))));
    ASSERT_TRUE(client.Start()) << client.LastError();
    EXPECT_EQ(ReadAll(client), "final");
    // Each hop is a connection of its own: /a, /b and /c.
    EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(StreamClientTest, TitlesAreStrippedPostedAndTheAudioKept) {
    const std::string audio = Audio(70000);
    // 70000 bytes at 16000 give blocks 0 to 3: Song 0, nothing, Song 2, Song 2 again, hence two
    // posted titles. The last 6000 bytes have no block behind them.
    const std::string body = test::WithIcyMetadata(audio, 16000, [](int i) {
        if (i == 1) return std::string();   // a zero length byte: nothing changed
        if (i == 3) return std::string("StreamTitle='Song 2';");   // unchanged: not posted again
        return "StreamTitle='Song " + std::to_string(i) + "';StreamUrl='http://x.example/';";
    });
    ScriptServer server([&](ServerConn& c) { c.Send(Head("ICY 200 OK", {"icy-metaint:16000"}) + body); });
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    ASSERT_TRUE(client.Start());
    EXPECT_EQ(ReadAll(client), audio);
    EXPECT_EQ(sink.Titles(), (std::vector<std::u16string>{u"Song 0", u"Song 2"}));
    std::u16string title;
    ASSERT_TRUE(client.GetIcyTitle(title));
    EXPECT_EQ(title, u"Song 2");
}

TEST_F(StreamClientTest, BlockSplitAcrossReceivesIsJoined) {
    const std::string audio = Audio(40000);
    const std::string body = test::WithIcyMetadata(audio, 16000, [](int i) {
        return "StreamTitle='A long title that spans the split " + std::to_string(i) + "';";
    });
    // Cut inside the first metadata block, with a pause so the halves arrive apart.
    const std::string head = Head("ICY 200 OK", {"icy-metaint:16000"});
    // Audio (16000), the length byte and 19 bytes of text go out first, ending in "StreamTitle='A
    // long"; the client has to hold these until the rest arrives.
    const size_t cut = 16000 + 20;
    ScriptServer server([&](ServerConn& c) {
        c.Send(head + body.substr(0, cut));
        c.Pause(200ms);
        c.Send(body.substr(cut));
    });
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    ASSERT_TRUE(client.Start());
    EXPECT_EQ(ReadAll(client), audio);
    ASSERT_EQ(sink.Titles().size(), 2u);
    EXPECT_EQ(sink.Titles()[0], u"A long title that spans the split 0");
}

TEST_F(StreamClientTest, WithoutMetaintNothingIsStripped) {
    const std::string body = test::WithIcyMetadata(Audio(5000), 1000, [](int) { return "StreamTitle='x';"; });
    ScriptServer server([&](ServerConn& c) { c.Send(Head("HTTP/1.0 200 OK", {}) + body); });
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    ASSERT_TRUE(client.Start());
    // Without icy-metaint in the header the client cannot know of the blocks, so the expected
    // bytes include them.
    EXPECT_EQ(ReadAll(client), body);
    EXPECT_TRUE(sink.Titles().empty());
    std::u16string title;
    EXPECT_FALSE(client.GetIcyTitle(title));
}

TEST_F(StreamClientTest, StalledServerEndsTheStreamAfterTheSilenceLimit) {
    // The client's silence limit is shortened; the server stalls for several times as long.
    client.SetTimeouts({5000, 300});
    const std::string audio = Audio(3000);
    ScriptServer server([&](ServerConn& c) {
        c.Send(Head("ICY 200 OK", {}) + audio);
        // Longer than the 5 s bound below, so a quick end comes from the client's limit and not
        // from the server closing. Pause returns early once the client hangs up.
        c.Pause(6s);
    });
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    ASSERT_TRUE(client.Start());
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadAll(client), audio);   // what came still plays
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_FALSE(client.Receiving());
    EXPECT_FALSE(client.EndOfStream());   // the station did not end it
}

TEST_F(StreamClientTest, StalledHeaderFailsTheStart) {
    client.SetTimeouts({5000, 300});
    ScriptServer server([](ServerConn& c) {
        // No blank line follows, so the header never completes and Start is left waiting for it.
        c.Send("ICY 200 OK\r\n");
        c.Pause(6s);
    });
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.Start());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
}

TEST_F(StreamClientTest, ServerClosingMidStreamDeliversWhatCame) {
    const std::string audio = Audio(10000);   // five blocks less a bit: the last is partial
    ScriptServer server([&](ServerConn& c) { c.Send(Head("ICY 200 OK", {}) + audio); });
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    ASSERT_TRUE(client.Start());
    EXPECT_EQ(ReadAll(client), audio);
    EXPECT_TRUE(client.EndOfStream());
    EXPECT_FALSE(client.Receiving());
    // Preset to 1 to prove that a Read after the end sets it to 0.
    size_t got = 1;
    uint8_t b;
    EXPECT_FALSE(client.Read(&b, 1, got));
    EXPECT_EQ(got, 0u);
}

TEST_F(StreamClientTest, BlockCountsAndBufferInfo) {
    EXPECT_FALSE(client.SetBlockCount(1));
    EXPECT_FALSE(client.SetBlockCount(StreamClient::kMaxBlocks + 1));
    EXPECT_EQ(client.BlockCount(), 32);
    ASSERT_TRUE(client.SetBlockCount(8));
    EXPECT_EQ(client.PrebufferCount(), 8);   // lowered with the block count
    // 9 is above the block count of 8 and 1 is too few; 4 lies between.
    EXPECT_FALSE(client.SetPrebufferCount(9));
    EXPECT_FALSE(client.SetPrebufferCount(1));
    EXPECT_TRUE(client.SetPrebufferCount(4));

    // The server sends more than the pool holds and waits: the pool fills up and stops there.
    ScriptServer server([&](ServerConn& c) {
        // 40000 bytes against a pool of 8 x 2048 = 16384: with nobody reading, the rest has to
        // wait outside the pool. The pause keeps the connection open, so the client still counts
        // as connected further down.
        c.Send(Head("ICY 200 OK", {}) + Audio(40000));
        c.Pause(10s);
    });
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    ASSERT_TRUE(client.Start());
    client.WaitFilled(8, 5s);
    EXPECT_EQ(client.FilledCount(), 8);
    uint32_t total = 0, used = 0;
    client.BufferInfo(total, used);
    EXPECT_EQ(total, 8u * 2048);
    EXPECT_EQ(used, 8u * 2048);
    EXPECT_FALSE(client.SetBlockCount(16));   // refused while connected
    client.Stop();
    EXPECT_TRUE(client.SetBlockCount(16));
}

TEST_F(StreamClientTest, StationPlaylistsAreFetchedAndTheirStreamsPlayed) {
    std::string m3u;
    ScriptServer server([&](ServerConn& c) {
        const std::string& r = c.Request();
        // Served as text/plain, so the type alone does not give it away as a playlist.
        if (r.rfind("GET /listen.m3u ", 0) == 0) c.Send(Head("HTTP/1.0 200 OK", {"Content-Type: text/plain"}) + m3u);
        else if (r.rfind("GET /tunein ", 0) == 0)
            c.Send(Head("HTTP/1.0 200 OK", {"Content-Type: audio/x-scpls"}) + "[playlist]\nFile1=http://127.0.0.1:1/x\n");
        else if (r.rfind("GET /live ", 0) == 0) c.Send(Head("ICY 200 OK", {}) + "the stream");
    });
    // The first entry is dead (nothing listens on port 1): the next one plays.
    m3u = "#EXTM3U\n#EXTINF:-1,Dead\nhttp://127.0.0.1:1/\n#EXTINF:-1,Live\n" + server.Url("/live") + "\n";
    ASSERT_TRUE(client.SetUrl(U16(server.Url("/listen.m3u"))));
    ASSERT_TRUE(client.Start()) << client.LastError();
    EXPECT_EQ(ReadAll(client), "the stream");

    // A playlist whose only entry cannot be reached fails with that entry's reason.
    client.Stop();
    ASSERT_TRUE(client.SetUrl(U16(server.Url("/tunein"))));
    EXPECT_FALSE(client.Start());
    EXPECT_FALSE(client.LastError().empty());
}

TEST_F(StreamClientTest, AbortEndsAConnectionAttemptAtOnce) {
    ScriptServer server([](ServerConn& c) { c.Pause(20s); });   // takes the request, never answers
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    // Start blocks until there is an answer, so it runs on a thread of its own while this one
    // aborts it.
    auto started = std::async(std::launch::async, [&] { return client.Start(); });
    // Counted after the server has read the request, so the client is past connecting and waiting
    // for the answer.
    ASSERT_TRUE(server.WaitConnections(1, 10s));
    const auto t0 = std::chrono::steady_clock::now();
    client.Abort();
    EXPECT_FALSE(started.get());
    // The script would stay silent for 20 s, so an end within 2 s is the abort's doing.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    // Until rearmed, no new attempt starts.
    EXPECT_FALSE(client.Start());
    // Still one: the refused Start did not reach the server.
    EXPECT_EQ(server.Connections(), 1);
    client.Rearm();
}

TEST(StreamClientUrl, OnlyStreamAddressesAreTaken) {
    StreamClient c;
    // The scheme has to be in lower case.
    EXPECT_FALSE(c.SetUrl(u"HTTP://radio.example/"));
    EXPECT_FALSE(c.SetUrl(u"/music/a.mp3"));
    // 307 characters, more than the client takes.
    EXPECT_FALSE(c.SetUrl(u"http://" + std::u16string(300, u'a')));
    EXPECT_TRUE(c.SetUrl(u"https://radio.example/"));
    EXPECT_EQ(c.Url(), u"https://radio.example/");
}

}  // namespace
}  // namespace tl
