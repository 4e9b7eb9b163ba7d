// The "Search Lyrics" dialog with the real bridge and player core (Null audio device), against
// services on 127.0.0.1: the edits filled from the entry, the search and the list, the messages,
// the stored file, the lyrics reloaded only for the current entry, and a slow server that never
// holds the window up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "dialogs/SearchLyricsDialog.h"
#include "lyrics/LyricsDocument.h"
#include "platform/AtomicFile.h"
#include "playlist/Playlist.h"
#include "settings/MainSettings.h"
#include "shell/window/PlayerBridge.h"
#include "tests/download/DownloadTestServer.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PlayerHome.h"
#include "tests/support/TestApplication.h"
#include "tests/window/WindowTestSupport.h"

namespace tl {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::LyricsServer;

using test::WaitFor;

// Takes a native path, unlike the player's own UTF-16 paths, and returns a marker for a file that
// cannot be read, so absent and empty differ.
std::string Bytes(const std::string& path) {
    std::string b;
    return ReadWholeFile(PathFromNative(path), b) ? b : std::string("<missing>");
}

// Two timed lines, so a reload can be recognised by its two cues and the text of the second.
const std::string kLrc = "[00:01.00]First line\n[00:03.00]Second line\n";

// Runs the dialog on a real bridge with two entries and records what comes out of it: message
// numbers and texts, finished searches and downloads, and lyrics reloads. Entry 0 is "one.wav" and
// entry 1 is "two.wav"; neither has lyrics at the start.
class SearchLyricsDialogTest : public ::testing::Test {
protected:
    // Qt needs an application object before the first widget exists, so it is set up before any
    // test of the suite.
    static void SetUpTestSuite() { test::WidgetApplication("search_lyrics_dialog_test"); }

    void SetUp() override {
        test::WriteToneWav(music.Path("one.wav"), 300);
        test::WriteToneWav(music.Path("two.wav"), 300);
        bridge = std::make_unique<PlayerBridge>();
        bridge->LoadSettings();
        bridge->List().AddEntry(PathFromNative(music.Path("one.wav")), u"First Song");
        bridge->List().AddEntry(PathFromNative(music.Path("two.wav")), u"Second Song");
        // The dialog works on the bridge by reference, so the bridge has to exist first, with its
        // settings loaded and its list filled.
        dialog = std::make_unique<SearchLyricsDialog>(*bridge);
        dialog->SetMessageHook([this](int id, const QString& text) { messages.push_back({id, text}); });
        // These lambdas write into the fixture's vectors, which outlive the dialog because
        // TearDown destroys it first.
        QObject::connect(dialog.get(), &SearchLyricsDialog::searchDone, [this](int s) { searches.push_back(s); });
        QObject::connect(dialog.get(), &SearchLyricsDialog::downloadDone, [this](int s) { downloads.push_back(s); });
        QObject::connect(bridge.get(), &PlayerBridge::lyricsReloaded, [this] { ++reloads; });
    }
    void TearDown() override {
        // The reverse of the order in SetUp: the dialog refers to the bridge and must be gone
        // before it.
        dialog.reset();
        bridge.reset();
    }

    // Sets the address as well as the source, since a source without its address is not usable.
    // The tests call it before they open the dialog.
    void UseService(const LyricsServer& server) {
        bridge->Settings().lyricsDownload.searchBase = server.Url16("/songsearch.htm");
        bridge->Settings().lyricsDownload.source = 0;
    }
    bool SearchAndWait() {
        // The count is taken before the click, so a signal sent during the click itself is not
        // missed. The result is false when no signal arrives in time.
        const size_t before = searches.size();
        dialog->SearchButton()->click();
        return WaitFor([&] { return searches.size() > before; });
    }
    bool DownloadAndWait() {
        const size_t before = downloads.size();
        dialog->DownloadButton()->click();
        return WaitFor([&] { return downloads.size() > before; });
    }
    std::vector<int> MessageIds() const {
        std::vector<int> ids;
        for (const auto& m : messages) ids.push_back(m.first);
        return ids;
    }

    // Declared ahead of the bridge, so the home folder is there before the settings are read and
    // goes away after the bridge.
    test::PlayerHome home{"dialog-home"};
    test::TempDir music{"dialog-music"};
    std::unique_ptr<PlayerBridge> bridge;
    std::unique_ptr<SearchLyricsDialog> dialog;
    std::vector<std::pair<int, QString>> messages;
    std::vector<int> searches;
    std::vector<int> downloads;
    int reloads = 0;
};

// The service: the base document names the search script on the same server, which answers
// two rows whose files are served too.
LyricsServer::Route ServiceRoute(const std::function<std::string()>& self, std::string lrc = kLrc) {
    // The server's address is known only once it runs, so it is asked for through self at each
    // request. A row is singer, title and address, separated by backquotes and ended by CR LF; the
    // second row points to a path that falls through to the 404.
    return [self, lrc](const std::string& target) -> Answer {
        if (target == "/songsearch.htm") return {.body = self() + "/search.php"};
        if (target.rfind("/search.php", 0) == 0)
            return {.body = "The Lanterns`Second Song`" + self() + "/files/2.lrc\r\nOther`Song`" + self() + "/none\r\n"};
        if (target == "/files/2.lrc") return {.body = lrc};
        return {.status = "HTTP/1.0 404 Not Found", .body = "missing"};
    };
}

TEST_F(SearchLyricsDialogTest, SearchAndDownloadForAnEntryThatIsNotCurrent) {
    // The route needs the server's own address, so the pointer is filled in right after
    // construction. No request can arrive earlier, because the dialog has not been told of the
    // server yet.
    LyricsServer* self = nullptr;
    LyricsServer server(ServiceRoute([&] { return self->Url(""); }));
    self = &server;
    UseService(server);
    ASSERT_TRUE(bridge->List().OpenEntry(0));
    // Remembered so that the end of the test can show that the playing entry's lyrics were never
    // loaded anew.
    const uint64_t generation = bridge->Lyrics().Generation();

    dialog->OpenForEntry(1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->TitleEdit()->text(), "Second Song");   // no tag title: the entry's title
    EXPECT_EQ(dialog->SingerEdit()->text(), "");
    EXPECT_FALSE(dialog->DownloadButton()->isEnabled());

    ASSERT_TRUE(SearchAndWait());
    EXPECT_EQ(searches.back(), static_cast<int>(SearchStatus::Found));
    ASSERT_EQ(dialog->List()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog->List()->topLevelItem(0)->text(0), "The Lanterns");
    EXPECT_EQ(dialog->List()->topLevelItem(0)->text(1), "Second Song");
    // The first row is selected without a click, which is also what makes the download button
    // available.
    EXPECT_EQ(dialog->List()->currentItem(), dialog->List()->topLevelItem(0));
    EXPECT_TRUE(dialog->DownloadButton()->isEnabled());
    // The search address is cached in the settings for the next search.
    EXPECT_EQ(bridge->Settings().searchUrl, server.Url16("/search.php"));
    EXPECT_TRUE(messages.empty());

    ASSERT_TRUE(DownloadAndWait());
    EXPECT_EQ(MessageIds(), std::vector<int>{40118});
    EXPECT_EQ(messages.back().second, "Lyrics dowloaded successfully!");
    // Entry 1 was chosen, so the file is named after "two.wav", although entry 0 is the current
    // one.
    EXPECT_EQ(Bytes(music.Path("two.lrc")), kLrc);
    EXPECT_TRUE(dialog->Downloaded());
    dialog->accept();
    EXPECT_FALSE(dialog->isVisible());
    // Entry 0 plays on with its own (absent) lyrics: nothing was reloaded.
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(bridge->Lyrics().Generation(), generation);
    EXPECT_FALSE(bridge->Lyrics().Loaded());

    // The next search goes straight to the cached address.
    const size_t asked = server.Targets().size();
    dialog->OpenForEntry(1);
    EXPECT_EQ(dialog->List()->topLevelItemCount(), 2) << "rows stay for the same entry";
    ASSERT_TRUE(SearchAndWait());
    // The first search had to read the base document before the script; this one adds a single
    // request, straight to the script.
    ASSERT_EQ(server.Targets().size(), asked + 1);
    // An unknown singer is still sent, as an empty parameter, and the blank in the title is
    // encoded as %20.
    EXPECT_EQ(server.Targets().back().rfind("/search.php?singer=&title=Second%20Song&lang=ENG", 0), 0u)
        << server.Targets().back();
    // Another entry starts with an empty list.
    dialog->OpenForEntry(0);
    EXPECT_EQ(dialog->List()->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog->DownloadButton()->isEnabled());
}

// Here the dialog's entry is also the current one, so the new file has to reach the lyrics already
// in memory, and has to do so when the download ends rather than when the dialog closes.
TEST_F(SearchLyricsDialogTest, DownloadForTheCurrentEntryReloadsItsLyrics) {
    LyricsServer* self = nullptr;
    LyricsServer server(ServiceRoute([&] { return self->Url(""); }));
    self = &server;
    UseService(server);
    ASSERT_TRUE(bridge->List().OpenEntry(1));
    // Confirms that no lyrics were there before, so the loaded state checked later can only come
    // from the download.
    ASSERT_FALSE(bridge->Lyrics().Loaded());
    dialog->OpenForEntry(1);
    ASSERT_TRUE(SearchAndWait());
    ASSERT_TRUE(DownloadAndWait());
    EXPECT_EQ(reloads, 1);
    ASSERT_TRUE(bridge->Lyrics().Loaded());
    ASSERT_EQ(bridge->Lyrics().CueCount(), 2);
    EXPECT_EQ(bridge->Lyrics().CueLine(1).text, u"Second line");
    dialog->accept();
    EXPECT_EQ(reloads, 1) << "already shown: not loaded again on closing";
}

TEST_F(SearchLyricsDialogTest, MessagesForEmptyTitleFailedSearchAndFailedDownload) {
    LyricsServer* self = nullptr;
    LyricsServer server(ServiceRoute([&] { return self->Url(""); }));
    self = &server;
    UseService(server);
    dialog->OpenForEntry(1);
    dialog->TitleEdit()->clear();
    dialog->SearchButton()->click();
    EXPECT_EQ(MessageIds(), std::vector<int>{40121});
    // The empty title is caught before any network use, so the server has seen no request.
    EXPECT_TRUE(server.Targets().empty());

    // The second row's file is missing (404): the old file stays and 40114 is shown.
    dialog->TitleEdit()->setText("Second Song");
    ASSERT_TRUE(SearchAndWait());
    // Written after the search and before the download, so the unchanged bytes below prove that a
    // failed download does not touch an existing file.
    WriteFileAtomically(PathFromNative(music.Path("two.lrc")), "old");
    dialog->List()->setCurrentItem(dialog->List()->topLevelItem(1));
    ASSERT_TRUE(DownloadAndWait());
    EXPECT_EQ(MessageIds(), (std::vector<int>{40121, 40114}));
    EXPECT_EQ(Bytes(music.Path("two.lrc")), "old");
    EXPECT_FALSE(dialog->Downloaded());

    // A search address that no longer answers: 40114, and the cached address is forgotten.
    bridge->Settings().searchUrl = u"http://127.0.0.1:1/gone.php";
    ASSERT_TRUE(SearchAndWait());
    // A failed search also empties the list and disables the download button, so rows from the
    // earlier search cannot be fetched by mistake. With the cached address gone, the next search
    // starts from the base document again.
    EXPECT_EQ(MessageIds().back(), 40114);
    EXPECT_TRUE(bridge->Settings().searchUrl.empty());
    EXPECT_EQ(dialog->List()->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog->DownloadButton()->isEnabled());
}

TEST_F(SearchLyricsDialogTest, LrclibWhenTheServiceIsNotConfigured) {
    const std::string record = R"j({"id":7,"trackName":"Second Song","artistName":"The Lanterns","albumName":"A",
      "duration":1,"instrumental":false,"plainLyrics":"Only words\nMore words","syncedLyrics":null})j";
    // The entry has no singer, so the exact lookup is skipped and the search provides the row; the
    // 404 is the answer to anything else.
    LyricsServer lrclib([&](const std::string& target) -> Answer {
        if (target.rfind("/api/search", 0) == 0) return {.body = "[" + record + "]"};
        return {.status = "HTTP/1.0 404 Not Found", .body = "{}"};
    });
    bridge->Settings().lyricsDownload.lrclibUrl = lrclib.Url16("");
    dialog->OpenForEntry(1);
    // The search service cannot be chosen without its address.
    auto* model = qobject_cast<QStandardItemModel*>(dialog->SourceBox()->model());
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->item(0)->isEnabled());
    // Entry 0 of the box is disabled, so the selection moves to entry 1, the LRCLIB source,
    // although the settings were not told to use it.
    EXPECT_EQ(dialog->SourceBox()->currentIndex(), 1);

    ASSERT_TRUE(SearchAndWait());
    ASSERT_EQ(dialog->List()->topLevelItemCount(), 1);
    // Only the beginning of the cell is compared, so the dialog may add more after the title.
    EXPECT_TRUE(dialog->List()->topLevelItem(0)->text(1).startsWith("Second Song"));
    ASSERT_TRUE(DownloadAndWait());
    EXPECT_EQ(MessageIds(), std::vector<int>{40118});
    // Plain words only: stored as the text file beside the track.
    EXPECT_NE(Bytes(music.Path("two.txt")), "<missing>");
    EXPECT_EQ(Bytes(music.Path("two.lrc")), "<missing>");
}

TEST_F(SearchLyricsDialogTest, SlowServerNeverHoldsTheWindowUp) {
    // Accepts connections and then says nothing for two minutes, so any step that waited for an
    // answer would break the time limits below.
    test::ScriptServer silent([](test::ServerConn& c) { c.Pause(120s); });
    bridge->Settings().lyricsDownload.searchBase = test::U16(silent.Url("/songsearch.htm"));
    dialog->OpenForEntry(1);
    QElapsedTimer clock;
    clock.start();
    dialog->SearchButton()->click();
    // The limit lies far below the server's pause, so a search run inside the click handler could
    // not meet it.
    EXPECT_LT(clock.elapsed(), 2000) << "the click waited for the server";
    EXPECT_TRUE(dialog->Busy());
    EXPECT_FALSE(dialog->SearchButton()->isEnabled());
    EXPECT_TRUE(dialog->StopButton()->isEnabled());
    // The event loop keeps running while the server says nothing.
    bool ticked = false;
    QTimer::singleShot(50, [&] { ticked = true; });
    // The tick proves that events are still handled, and the connection proves that a request is
    // really open when Stop is pressed.
    ASSERT_TRUE(WaitFor([&] { return ticked && silent.Connections() >= 1; }));
    EXPECT_TRUE(dialog->Busy());

    dialog->StopButton()->click();
    // Checked straight after the click, without running the event loop: the dialog must be ready
    // again at once and not when the worker has ended. A stop is the user's own wish, so no
    // message follows.
    EXPECT_FALSE(dialog->Busy());
    EXPECT_TRUE(dialog->SearchButton()->isEnabled());
    EXPECT_TRUE(messages.empty());

    // Opening the dialog for another entry ends the search of the last one.
    dialog->SearchButton()->click();
    // The server counts connections over its whole life, so the second search is under way at 2
    // and the third at 3.
    ASSERT_TRUE(WaitFor([&] { return silent.Connections() >= 2; }));
    dialog->OpenForEntry(0);
    EXPECT_FALSE(dialog->Busy());
    EXPECT_EQ(dialog->TitleEdit()->text(), "First Song");

    // Closing during a search, then going away, is as quick.
    dialog->SearchButton()->click();
    ASSERT_TRUE(WaitFor([&] { return silent.Connections() >= 3; }));
    clock.restart();
    dialog->reject();
    // Destroying the dialog is part of the measured time, because a destructor that waited for the
    // silent server would take about two minutes. The reset in TearDown then finds nothing left to
    // do.
    dialog.reset();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace tl
