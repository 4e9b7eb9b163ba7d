// The headless player on stream addresses from the command line: an ICY station (reached through
// the playlist it hands out) prints its titles as "Title:" lines and plays to its end; an
// "https://" station whose certificate nobody vouches for is skipped with the reason.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/shell/RunPlayer.h"
#include "tests/stream/ScriptServer.h"
#include "tests/support/TempDir.h"

namespace tl {
namespace {

using test::Head;
using test::ScriptServer;
using test::ServerConn;

std::string Dump(const test::RunResult& r) {
    std::string s;
    for (const auto& l : r.lines) s += l + "\n";
    return s + "stderr: " + r.errors;
}

TEST(StreamHeadless, StationTitlesArePrintedAndTheStreamPlaysToItsEnd) {
    test::TempDir dir("stream-headless");
    const std::string mp3 = test::MpegFixtureBytes("cbr128.mp3", 3);
    const std::string body = test::WithIcyMetadata(mp3, 10000, [](int i) {
        return i < 2 ? std::string("StreamTitle='Band - First';") : std::string("StreamTitle='Band - Second';");
    });
    std::string playlist;
    ScriptServer server([&](ServerConn& c) {
        if (c.Request().rfind("GET /listen.pls ", 0) == 0)
            c.Send(Head("HTTP/1.0 200 OK", {"Content-Type: audio/x-scpls"}) + playlist);
        else
            c.Send(Head("ICY 200 OK", {"icy-name:Headless FM", "icy-metaint:10000"}) + body);
    });
    playlist = "[playlist]\nNumberOfEntries=1\nFile1=" + server.Url("/live") + "\nTitle1=Headless FM\n";

    test::RunOptions o;
    o.args = {"--no-window", "--audio=wav:" + dir.Path("out.wav") + ",fast", server.Url("/listen.pls")};
    o.home = dir.Dir("home");
    const test::RunResult r = test::RunPlayer(o);
    ASSERT_EQ(r.status, 0) << Dump(r);
    std::vector<std::string> titles;
    for (const auto& l : r.lines)
        if (l.rfind("Title: ", 0) == 0) titles.push_back(l);
    EXPECT_EQ(titles, (std::vector<std::string>{"Title: Band - First", "Title: Band - Second"})) << Dump(r);
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "State: Playing"), r.lines.end()) << Dump(r);
    EXPECT_EQ(r.lines.back(), "State: Stopped") << Dump(r);
    const test::WavFile wav = test::ReadWav(dir.Path("out.wav"));
    ASSERT_TRUE(wav.ok);
    EXPECT_GT(wav.data.size(), 3u * 150000);   // three copies of a second of 44.1 kHz stereo, roughly
}

TEST(StreamHeadless, UntrustedHttpsStationIsSkippedWithTheReason) {
    test::TempDir dir("stream-headless-tls");
    const test::TestPki pki = test::MakeTestPki(dir.path());
    ScriptServer server([](ServerConn& c) { c.Send(Head("ICY 200 OK", {}) + "never heard"); }, pki.Server());
    test::RunOptions o;
    o.args = {"--no-window", "--audio=null", server.Url("/secure", "localhost")};
    o.home = dir.Dir("home");
    const test::RunResult r = test::RunPlayer(o);
    EXPECT_EQ(r.status, 1) << Dump(r);
    EXPECT_NE(r.errors.find("certificate verification failed"), std::string::npos) << Dump(r);
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace tl
