// Servers that misbehave on purpose: the client either plays what makes sense or fails its start,
// never crashes, hangs or grows without bound.
#include <gtest/gtest.h>

#include <random>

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

class StreamHostileTest : public ::testing::Test {
protected:
    void SetUp() override {
        client.SetNotifyWindow(&sink);
        client.SetTimeouts({5000, 2000});
    }
    // Members die in reverse order, so the client goes first and the sink it was told to notify is
    // still there while it shuts down.
    test::TitleSink sink;
    StreamClient client;
};

TEST_F(StreamHostileTest, RedirectLoopGivesUp) {
    std::string self;
    // The server's address exists once the server does, so the handler takes self by reference and
    // reads it when a request arrives. It must be filled in before Start, or the Location would be
    // empty.
    ScriptServer server([&](ServerConn& c) { c.Send(Head("HTTP/1.1 302 Found", {"Location: " + self})); });
    self = server.Url("/again");
    ASSERT_TRUE(client.SetUrl(U16(self)));
    EXPECT_FALSE(client.Start());
    EXPECT_NE(client.LastError().find("redirect"), std::string::npos) << client.LastError();
    // The count is exact: one connection for the address itself and one for each of the kMaxHops
    // redirects followed. One more would mean the limit is checked too late, one fewer that a
    // permitted hop was refused.
    EXPECT_EQ(server.Connections(), StreamClient::kMaxHops + 1);
}

TEST_F(StreamHostileTest, PlaylistLoopGivesUp) {
    std::string self;
    ScriptServer server([&](ServerConn& c) {
        // The list names itself twice. If both entries were followed at each level, the
        // connections would double with every hop, so the test bounds their total and not just the
        // depth.
        c.Send(Head("HTTP/1.0 200 OK", {"Content-Type: audio/x-mpegurl"}) + self + "\n" + self + "\n");
    });
    self = server.Url("/list");
    ASSERT_TRUE(client.SetUrl(U16(self)));
    EXPECT_FALSE(client.Start());
    EXPECT_LE(server.Connections(), StreamClient::kMaxHops + 1);
}

TEST_F(StreamHostileTest, EndlessHeadFails) {
    ScriptServer server([](ServerConn& c) {
        c.Send("HTTP/1.0 200 OK\r\n");
        // The loop ends when Send returns false. The fixed count keeps the server thread finite
        // even if the client went on reading, after several megabytes of header lines without the
        // blank line that closes a head.
        for (int i = 0; i < 100000 && c.Send("X-Filler: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n"); ++i) {}
    });
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    EXPECT_FALSE(client.Start());
}

TEST_F(StreamHostileTest, GarbageInsteadOfAHeadFails) {
    // A fixed seed gives the same junk on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    std::string junk(4000, '\0');
    for (char& c : junk) c = static_cast<char>(rng());
    ScriptServer server([&](ServerConn& c) { c.Send(junk); });
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    EXPECT_FALSE(client.Start());
}

TEST_F(StreamHostileTest, HugeContentLengthIsNoPromise) {
    const std::string audio(10000, 'a');
    ScriptServer server([&](ServerConn& c) {
        // 4294967296 is 2^32, which becomes 0 when squeezed into 32 bits. The client must neither
        // take that as an empty body nor treat the early end after 10000 bytes as an error.
        c.Send(Head("HTTP/1.0 200 OK", {"Content-Length: 4294967296", "Content-Type: audio/mpeg"}) + audio);
    });
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    ASSERT_TRUE(client.Start());
    EXPECT_EQ(ReadAll(client), audio);
}

TEST_F(StreamHostileTest, LongestBlocksEverywhereWithBinaryTitles) {
    std::mt19937 rng(11);
    std::string audio(60000, '\0');
    for (char& c : audio) c = static_cast<char>(rng());
    const std::string body = test::WithIcyMetadata(audio, 16, [&](int i) {
        // 4080 is 255 times 16, the most the single length byte can announce. With a block after
        // every 16 bytes of audio, about 15 MB of metadata surround the 60000 bytes that must come
        // out unchanged.
        std::string garbage(4080, '\0');
        for (char& c : garbage) c = static_cast<char>(rng());
        // Every fourth block has a readable frame around its garbage.
        if (i % 4 == 0) return "StreamTitle='" + garbage.substr(0, 300) + "';" + garbage.substr(400);
        return garbage;
    });
    ScriptServer server([&](ServerConn& c) { c.Send(Head("ICY 200 OK", {"icy-metaint:16"}) + body); });
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    ASSERT_TRUE(client.Start());
    EXPECT_EQ(ReadAll(client), audio);
    for (const std::u16string& t : sink.Titles()) {
        EXPECT_LT(t.size(), StreamClient::kTitleChars);
        for (char16_t ch : t) EXPECT_GE(ch, 0x20) << "control characters never reach a title";
    }
}

TEST_F(StreamHostileTest, QuotesAndSemicolonsStayInTheTitle) {
    // The title holds quotes and a semicolon, but never a quote directly followed by a semicolon.
    // Its last quote meets the closing one as '';, and the first quote-semicolon pair there starts
    // at the second quote, so the final quote stays in the title.
    const std::string title = "Guns N' Roses; Live - It's 'Here'";
    const std::string body = test::WithIcyMetadata(std::string(300, 'a'), 100, [&](int i) {
        return "StreamTitle='" + title + "';StreamUrl='';";
    });
    ScriptServer server([&](ServerConn& c) { c.Send(Head("ICY 200 OK", {"icy-metaint:100"}) + body); });
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    ASSERT_TRUE(client.Start());
    EXPECT_EQ(ReadAll(client), std::string(300, 'a'));
    ASSERT_FALSE(sink.Titles().empty());
    EXPECT_EQ(sink.Titles()[0], u"Guns N' Roses; Live - It's 'Here'");
}

TEST_F(StreamHostileTest, StationTextsAreCut) {
    ScriptServer server([&](ServerConn& c) {
        c.Send(Head("ICY 200 OK", {"icy-name:" + std::string(1500, 'n')}) + "x");
    });
    ASSERT_TRUE(client.SetUrl(U16(server.Url())));
    ASSERT_TRUE(client.Start());
    std::u16string name, genre, url;
    ASSERT_TRUE(client.GetStationInfo(name, genre, url));
    // An overlong name must be shortened and must not fail the start. This is the same bound as
    // the one on titles above, which have to be shorter than kTitleChars.
    EXPECT_LE(name.size(), StreamClient::kTitleChars - 1);
}

}  // namespace
}  // namespace tl
