// Downloading a search-service result: the body stored byte for byte at the track's lyrics path,
// and every way it can fail leaving the old file as it was. A slow server is stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "lyrics/LyricsLookup.h"
#include "lyrics/download/LyricsDownload.h"
#include "platform/AtomicFile.h"
#include "tests/download/DownloadTestServer.h"
#include "tests/support/TempDir.h"

namespace tl {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::LyricsServer;

// The marker text keeps a file that cannot be read apart from one that is merely empty.
std::string Bytes(const std::u16string& path) {
    std::string b;
    return ReadWholeFile(path, b) ? b : std::string("<missing>");
}

// Gives each test its own temporary folder and a target path inside it; the target does not exist
// until a test writes it.
class DownloadStore : public ::testing::Test {
protected:
    // The hook outlives the fixture object, so it is cleared here even when a failed ASSERT leaves
    // a test early; otherwise later tests would write through it.
    void TearDown() override { SetAtomicWriteHookForTest(nullptr); }
    LyricsMatch Row(const LyricsServer& server, const std::string& path) {
        LyricsMatch m;
        m.singer = u"A";
        m.song = u"S";
        m.address = server.Url16(path);
        return m;
    }
    // Must stay declared before lrc, whose initialiser already uses the folder.
    test::TempDir dir{"download"};
    std::u16string lrc = dir.Path16("Song.lrc");
};

TEST_F(DownloadStore, BodyIsStoredByteForByteAtTheTracksLyricsPath) {
    // The explicit length 6 keeps the embedded zero bytes, which would otherwise end the string.
    // The literal is split so that the zero escape and the digit 0 after it are not read as one
    // octal escape.
    std::string body("\xFF\xFE[\0" "0\0", 6);
    for (int i = 0; i < 256; ++i) body += static_cast<char>(i);
    body += std::string(30000, 'x');   // more than one read
    LyricsServer server([&](const std::string&) -> Answer { return {.body = body}; });
    // The target follows the lyrics-folder rule of the dialog's entry.
    LyricsOptions options;
    options.useFolder = true;
    options.lyricsFolder = dir.Path16("lyrics/");
    dir.Dir("lyrics");
    // Just the last extension is replaced: "Some.Song.mp3" becomes "Some.Song.lrc", and the folder
    // from the options takes the place of the track's own.
    const std::u16string target = LyricsPathForTrack(u"/music/Some.Song.mp3", options);
    const DownloadOutcome out = DownloadLyrics(Row(server, "/l/1.lrc"), target);
    ASSERT_EQ(out.status, DownloadStatus::Stored);
    EXPECT_EQ(out.storedPath, dir.Path16("lyrics/Some.Song.lrc"));
    EXPECT_EQ(Bytes(target), body);
    EXPECT_EQ(server.Targets().at(0), "/l/1.lrc");
}

TEST_F(DownloadStore, FailedDownloadsLeaveTheOldFile) {
    WriteFileAtomically(lrc, "old lyrics");
    struct Case {
        const char* name;
        Answer answer;
        DownloadStatus status;
    };
    // Each case must end in the same status and the same message. The third body is 1048577 bytes,
    // one more than the limit, and pairs with the body of exactly 1048576 bytes after the loop.
    const std::vector<Case> cases = {
        {"404 (libcurl says OK)", {.status = "HTTP/1.0 404 Not Found", .body = "no such file"}, DownloadStatus::ConnectFailed},
        {"server error", {.status = "HTTP/1.0 500 Oops", .body = "x"}, DownloadStatus::ConnectFailed},
        {"body over 1 MiB", {.body = std::string((1u << 20) + 1, 'x')}, DownloadStatus::ConnectFailed},
        {"not HTTP at all", {.status = "garbage", .body = ""}, DownloadStatus::ConnectFailed},
    };
    for (const Case& c : cases) {
        // A new server for each case; its route refers to c, so it must not outlive the iteration.
        LyricsServer server([&](const std::string&) -> Answer { return c.answer; });
        const DownloadOutcome out = DownloadLyrics(Row(server, "/x.lrc"), lrc);
        EXPECT_EQ(out.status, c.status) << c.name;
        EXPECT_EQ(MessageFor(out.status), 40114) << c.name;
        EXPECT_EQ(Bytes(lrc), "old lyrics") << c.name;
    }
    // A body of exactly 1 MiB is still taken.
    LyricsServer fits([&](const std::string&) -> Answer { return {.body = std::string(1u << 20, 'y')}; });
    EXPECT_EQ(DownloadLyrics(Row(fits, "/x.lrc"), lrc).status, DownloadStatus::Stored);
    EXPECT_EQ(Bytes(lrc).size(), 1u << 20);
}

TEST_F(DownloadStore, ConnectionRefusedLeavesTheOldFile) {
    WriteFileAtomically(lrc, "old lyrics");
    // Nothing is expected to listen on port 1 of the loopback address, so the connection fails at
    // once without a test server.
    LyricsMatch m;
    m.address = u"http://127.0.0.1:1/x.lrc";
    EXPECT_EQ(DownloadLyrics(m, lrc).status, DownloadStatus::ConnectFailed);
    // Addresses other than web ones are never fetched, whatever the answer said.
    m.address = u"file://" + dir.Path16("Song.lrc");
    // The source named by the file address does exist, so the missing target shows that the scheme
    // was refused and not that there was nothing to read.
    EXPECT_EQ(DownloadLyrics(m, dir.Path16("Other.lrc")).status, DownloadStatus::ConnectFailed);
    EXPECT_EQ(Bytes(dir.Path16("Other.lrc")), "<missing>");
    EXPECT_EQ(Bytes(lrc), "old lyrics");
}

TEST_F(DownloadStore, TransferBrokenMidwayLeavesTheOldFile) {
    WriteFileAtomically(lrc, "old lyrics");
    // Promises 5000 bytes and sends 100, so the status line alone looks like a success. The client
    // has to notice the short body before it replaces the old file.
    test::ScriptServer server([](test::ServerConn& c) {
        c.Send(test::Head("HTTP/1.1 200 OK", {"Content-Length: 5000"}) + std::string(100, 'n'));
    });
    LyricsMatch m;
    m.address = test::U16(server.Url("/x.lrc"));
    EXPECT_EQ(DownloadLyrics(m, lrc).status, DownloadStatus::ConnectFailed);
    EXPECT_EQ(Bytes(lrc), "old lyrics");
}

TEST_F(DownloadStore, FileThatCannotBeCreatedIsReportedAndTheOldOneStays) {
    WriteFileAtomically(lrc, "old lyrics");
    LyricsServer server([](const std::string&) -> Answer { return {.body = "new"}; });
    // The write dies between its flush and the rename.
    SetAtomicWriteHookForTest([](const std::string&) { return false; });
    // The body arrives whole here, so CreateFailed rather than ConnectFailed tells a local write
    // error from a network one.
    DownloadOutcome out = DownloadLyrics(Row(server, "/x.lrc"), lrc);
    EXPECT_EQ(out.status, DownloadStatus::CreateFailed);
    EXPECT_EQ(MessageFor(out.status), 40119);
    EXPECT_EQ(Bytes(lrc), "old lyrics");
    SetAtomicWriteHookForTest(nullptr);
    // A folder that does not exist.
    out = DownloadLyrics(Row(server, "/x.lrc"), dir.Path16("missing/Song.lrc"));
    EXPECT_EQ(out.status, DownloadStatus::CreateFailed);
}

// The default match has an empty address. Message number 0 stands for no message, and the target
// is not even created.
TEST_F(DownloadStore, RowWithoutAddressDoesNothing) {
    LyricsMatch m;
    EXPECT_EQ(DownloadLyrics(m, lrc).status, DownloadStatus::NothingToFetch);
    EXPECT_EQ(MessageFor(DownloadStatus::NothingToFetch), 0);
    EXPECT_EQ(Bytes(lrc), "<missing>");
}

TEST_F(DownloadStore, SlowServerIsStoppedAndNothingChanges) {
    WriteFileAtomically(lrc, "old lyrics");
    // Set by the server thread once part of the body is out, so the stop below hits a transfer
    // under way and not one that has yet to start. A promise can be set once, which fits the
    // single connection made here.
    std::promise<void> asked;
    test::ScriptServer server([&](test::ServerConn& c) {
        c.Send(test::Head("HTTP/1.1 200 OK", {"Content-Length: 100000"}) + "partial");
        asked.set_value();
        c.Pause(120s);
    });
    LyricsMatch m;
    m.address = test::U16(server.Url("/x.lrc"));
    std::stop_source stop;
    // The async policy forces a separate thread. The match and the stop source are declared before
    // the future because its destructor waits for the task, which still uses them.
    auto job = std::async(std::launch::async, [&] { return DownloadLyrics(m, lrc, stop.get_token()); });
    ASSERT_EQ(asked.get_future().wait_for(30s), std::future_status::ready);
    const auto stopped = std::chrono::steady_clock::now();
    stop.request_stop();
    ASSERT_EQ(job.wait_for(30s), std::future_status::ready) << "the stop was not seen";
    // The server would stay quiet for 120 seconds, so finishing within 10 can come only from the
    // stop request.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 10s);
    EXPECT_EQ(job.get().status, DownloadStatus::Cancelled);
    EXPECT_EQ(Bytes(lrc), "old lyrics");
}

// Unlike the download above, no byte is ever answered, so the client has to react to the stop
// while it waits for the very first data.
TEST_F(DownloadStore, SearchStoppedWhileTheServerIsSilent) {
    test::ScriptServer server([&](test::ServerConn& c) { c.Pause(120s); });
    LyricsServiceConfig config;
    config.baseDocument = test::U16(server.Url("/songsearch.htm"));
    std::stop_source stop;
    auto job = std::async(std::launch::async, [&] { return SearchLyrics(config, {u"", u"T", 0}, stop.get_token()); });
    // Waits for the connection, so that the stop does not arrive before the search has reached the
    // server.
    ASSERT_TRUE(server.WaitConnections(1, 30s));
    stop.request_stop();
    ASSERT_EQ(job.wait_for(30s), std::future_status::ready);
    const SearchOutcome out = job.get();
    EXPECT_EQ(out.status, SearchStatus::Cancelled);
    EXPECT_FALSE(out.searchAddress.has_value());
}

}  // namespace
}  // namespace tl
