// The "Lyrics Editor" dialog over the real bridge and player core (Null audio device): rows per
// cue, stamps by Enter, tap, double tap and the toolbar, saving (sorted file, lyrics reloaded,
// rows filled again), closing without saving, the transport buttons, and the command that opens
// it on the lyrics the document holds.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "dialogs/LyricsEditor.h"
#include "lyrics/LyricsDocument.h"
#include "lyrics/TimeTag.h"
#include "platform/AtomicFile.h"
#include "platform/Text.h"
#include "playlist/Playlist.h"
#include "settings/MainSettings.h"
#include "shell/window/CommandDialogs.h"
#include "shell/window/PlayerBridge.h"
#include "shell/window/WindowCommands.h"
#include "tests/lyrics/LyricsTestUtil.h"
#include "tests/menus/MenuTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PlayerHome.h"
#include "tests/support/TestApplication.h"
#include "tests/window/WindowTestSupport.h"

namespace tl {
namespace {

using test::ReadBytes;
using test::Utf16Le;
using test::WriteBytes;

using test::WaitFor;

// Built with the formatter under test elsewhere, so a cell can be compared with a position without
// repeating the rounding.
QString Tag(double seconds) { return QString::fromStdU16String(FormatTimeTag(seconds)); }

// Three lines but four cues, at 0.5, 1, 30 and 40 s: the second line is sung twice with word tags
// written for its first cue, and the last one carries a comparison text behind the backtick.
const std::u16string kLyrics =
    u"[00:00.50]Alpha\n[00:01.00][00:30.00]<00:01.00>Be<00:01.40>ta\n[00:40.00]Gamma`Comparison\n";

// Each test gets its own folder with two tracks and their lyrics, and a bridge whose list holds
// them as entries 0 and 1. The editor is not made until OpenEditor, so a test can also work on the
// bridge alone.
class LyricsEditorDialogTest : public ::testing::Test {
protected:
    // Widgets need an application object, so it is set up once before the first fixture of the
    // suite.
    static void SetUpTestSuite() { test::WidgetApplication("lyrics_editor_test"); }

    void SetUp() override {
        // The first track has to last long enough to play for 1.5 s and then jump 5 s ahead.
        test::WriteToneWav(music.Path("song.wav"), 12000);
        test::WriteToneWav(music.Path("other.wav"), 2000);
        WriteBytes(lrcPath, Utf16Le(kLyrics));
        WriteBytes(music.Path16("other.lrc"), Utf16Le(u"[00:00.20]Other track\n"));
        bridge = std::make_unique<PlayerBridge>();
        bridge->LoadSettings();
        bridge->List().AddEntry(track, u"Song");
        bridge->List().AddEntry(music.Path16("other.wav"), u"Other");
        // Counts the reload signals, which lets the tests tell a save that reached the bridge's
        // document from one that only wrote a file.
        QObject::connect(bridge.get(), &PlayerBridge::lyricsReloaded, [this] { ++reloads; });
    }
    void TearDown() override {
        // The editor was built on the bridge, so it goes first; playback is then stopped before
        // the bridge itself is destroyed.
        editor.reset();
        if (bridge) bridge->ExecuteCommand(kCmdStop);
        bridge.reset();
    }

    void OpenEditor() {
        // Opening the entry also loads the lyrics beside the track, and the editor takes its rows
        // from them. A failed ASSERT returns from this helper only and leaves the editor null.
        ASSERT_TRUE(bridge->List().OpenEntry(0));
        ASSERT_TRUE(bridge->Lyrics().Loaded());
        editor = std::make_unique<LyricsEditor>(*bridge, track, lrcPath);
        editor->show();
        // Lets the shown window be laid out, since the tests measure column widths and click at
        // row positions.
        QCoreApplication::processEvents();
    }
    QTreeWidget* List() const { return editor->List(); }
    QString Cell(int row, int column) const {
        QTreeWidgetItem* item = List()->topLevelItem(row);
        // A missing row gives a text that matches no expected cell, so the comparison fails
        // instead of a null item being read.
        return item ? item->text(column) : QStringLiteral("<no row>");
    }
    void Trigger(int command) {
        // Goes through the action itself, so the tests cover the wiring from the toolbar to the
        // editor.
        QAction* action = editor->Action(command);
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
    }
    // Plays the track until at least ms, then pauses it there; gives the paused position.
    qint64 PauseAfter(qint64 ms) {
        Trigger(kEditorPlay);
        // State 1 is playing, 2 paused and 0 stopped. EXPECT is used because ASSERT cannot return
        // from a function that gives a value.
        EXPECT_TRUE(WaitFor([&] { return bridge->State() == 1 && bridge->PositionMs() >= ms; }));
        Trigger(kEditorPause);
        EXPECT_TRUE(WaitFor([&] { return bridge->State() == 2; }));
        // Read after the pause has taken hold, so the position stays put and the stamps that
        // follow can be compared with it exactly.
        return bridge->PositionMs();
    }
    // Reads the bridge's document, not the editor's rows; the two differ as long as stamps are
    // unsaved.
    std::vector<double> CueTimes() {
        std::vector<double> out;
        for (int i = 0; i < bridge->Lyrics().CueCount(); ++i) out.push_back(bridge->Lyrics().CueTime(i));
        return out;
    }
    // visualItemRect gives viewport coordinates, so the clicks must be sent to the list's viewport
    // and not to the list.
    QPoint RowCenter(int row) const { return List()->visualItemRect(List()->topLevelItem(row)).center(); }

    test::PlayerHome home{"editor-home"};
    test::TempDir music{"editor-music"};
    // Both paths are built from the folder above, so they have to be declared after it.
    const std::u16string track = music.Path16("song.wav");
    const std::u16string lrcPath = music.Path16("song.lrc");
    std::unique_ptr<PlayerBridge> bridge;
    std::unique_ptr<LyricsEditor> editor;
    int reloads = 0;
};

TEST_F(LyricsEditorDialogTest, ShowsOneRowPerCue) {
    OpenEditor();
    EXPECT_EQ(editor->windowTitle(), "Lyrics Editor");
    EXPECT_EQ(List()->headerItem()->text(0), "Time");
    EXPECT_EQ(List()->headerItem()->text(1), "Lyrics");
    ASSERT_EQ(List()->topLevelItemCount(), 4);
    const QStringList times = {"[00:00.50]", "[00:01.00]", "[00:30.00]", "[00:40.00]"};
    // The line with two cues is two rows; the words show without their tags, and the
    // comparison text is not shown.
    const QStringList texts = {"Alpha", "Beta", "Beta", "Gamma"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Cell(i, 0), times[i]) << i;
        EXPECT_EQ(Cell(i, 1), texts[i]) << i;
    }
    // A new editor starts with its first row selected.
    EXPECT_EQ(editor->SelectedRow(), 0);
    // The time takes a third of the room, the line the rest.
    EXPECT_LT(List()->columnWidth(0), List()->width() / 2);
    // The two bounds, a fifth and a half, leave room around one third for frames and rounding.
    EXPECT_GT(List()->columnWidth(0), List()->width() / 5);
}

TEST_F(LyricsEditorDialogTest, EnterTapDoubleTapAndMarkStampThePlayPosition) {
    OpenEditor();
    const qint64 at = PauseAfter(1500);
    // Milliseconds become seconds: a pause at 1500 gives 1.5 and the tag "[00:01.50]".
    const QString stamp = Tag(static_cast<double>(at) * 0.001);
    // A tag of zero would also come from a track that never started, and would prove nothing about
    // the position.
    ASSERT_NE(stamp, "[00:00.00]");

    editor->SelectRow(1);
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_EQ(Cell(1, 0), stamp);
    EXPECT_TRUE(editor->isVisible());   // Enter is the list's, not the dialog's OK

    // One click does two things: it selects the row and stamps it.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, RowCenter(2));
    EXPECT_EQ(editor->SelectedRow(), 2);
    EXPECT_EQ(Cell(2, 0), stamp);

    // A double tap on that row stamps it again: 5 s later, once the track has moved on.
    Trigger(kEditorForward);
    // The seek takes effect some time after the command, hence the wait; 4500 instead of 5000 ms
    // leaves slack for where it lands.
    ASSERT_TRUE(WaitFor([&] { return bridge->PositionMs() >= at + 4500; }, 5000));
    const QString later = Tag(static_cast<double>(bridge->PositionMs()) * 0.001);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, RowCenter(2));
    EXPECT_EQ(Cell(2, 0), later);
    // Without this difference the double tap could have done nothing and the cell would still
    // match.
    EXPECT_NE(later, stamp);

    editor->SelectRow(0);
    Trigger(kEditorMark);
    EXPECT_EQ(Cell(0, 0), later);
    EXPECT_EQ(editor->SelectedRow(), 0);   // the selection stays where it is
    // The row no one touched keeps its loaded time.
    EXPECT_EQ(Cell(3, 0), "[00:40.00]");

    // The document waits for a save.
    EXPECT_EQ(CueTimes(), (std::vector<double>{0.5, 1.0, 30.0, 40.0}));
}

TEST_F(LyricsEditorDialogTest, SavingWritesSortedTimesAndTheViewReloads) {
    OpenEditor();
    const qint64 at = PauseAfter(1500);
    const double seconds = static_cast<double>(at) * 0.001;
    // Gamma must land behind the first Beta at 1.00 s for the order expected below; the second
    // Beta at 30 s is far enough off.
    ASSERT_GT(seconds, 1.0);
    // Gamma, the last row, now comes right after the first Beta.
    editor->SelectRow(3);
    Trigger(kEditorMark);
    // Taken before the save, so that the change of generation afterwards can be put down to it.
    const uint64_t generation = bridge->Lyrics().Generation();
    Trigger(kEditorSave);

    const std::u16string stampTag = FormatTimeTag(seconds);
    // The line with two cues is written as two lines. The word tags of the second copy move by the
    // 29 s between the cues, so <00:01.40> becomes <00:30.40>.
    EXPECT_EQ(ReadBytes(lrcPath), Utf16Le(u"[00:00.50]Alpha\n[00:01.00]<00:01.00>Be<00:01.40>ta\n" + stampTag +
                                          u"Gamma`Comparison\n[00:30.00]<00:30.00>Be<00:30.40>ta\n"));
    EXPECT_EQ(reloads, 1);
    EXPECT_NE(bridge->Lyrics().Generation(), generation);
    ASSERT_EQ(bridge->Lyrics().CueCount(), 4);
    // The cue's text is the part before the backtick, although the file keeps the comparison text.
    EXPECT_EQ(bridge->Lyrics().CueLine(2).text, u"Gamma");

    const QStringList texts = {"Alpha", "Beta", "Gamma", "Beta"};
    ASSERT_EQ(List()->topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Cell(i, 1), texts[i]) << i;
    EXPECT_EQ(Cell(2, 0), QString::fromStdU16String(stampTag));
    // Gamma was selected and is now row 2, but filling the rows again puts the selection back on
    // the first one.
    EXPECT_EQ(editor->SelectedRow(), 0);
    EXPECT_FALSE(editor->Editing().Stamped());
}

TEST_F(LyricsEditorDialogTest, ClosingWithoutSavingKeepsTheDocumentsTimes) {
    OpenEditor();
    const qint64 at = PauseAfter(1200);
    ASSERT_GT(at, 0);
    // Every row is stamped, so a stamp that leaked into the document would show in at least one
    // cue.
    for (int row = 0; row < 4; ++row) {
        editor->SelectRow(row);
        Trigger(kEditorMark);
    }
    editor->reject();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(CueTimes(), (std::vector<double>{0.5, 1.0, 30.0, 40.0}));
    EXPECT_EQ(ReadBytes(lrcPath), Utf16Le(kLyrics));
    EXPECT_EQ(reloads, 0);

    // A second editor fills its rows from the same document, so it shows the loaded times and none
    // of the dropped stamps.
    LyricsEditor again(*bridge, track, lrcPath);
    EXPECT_EQ(again.List()->topLevelItem(3)->text(0), "[00:40.00]");
}

TEST_F(LyricsEditorDialogTest, AFailedSaveIsToldAndChangesNothing) {
    OpenEditor();
    std::vector<QString> messages;
    // Collects the messages so the test can count them and look for the file name.
    editor->SetMessageHook([&](const QString& text) { messages.push_back(text); });
    editor->SelectRow(3);
    Trigger(kEditorMark);   // stopped: the position the engine reports
    // A hook that returns false makes the write fail. It is global, so it is taken out right after
    // the save for the sake of later writes.
    SetAtomicWriteHookForTest([](const std::string&) { return false; });
    Trigger(kEditorSave);
    SetAtomicWriteHookForTest(nullptr);

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages.front().contains("song.lrc")) << messages.front().toStdString();
    EXPECT_EQ(ReadBytes(lrcPath), Utf16Le(kLyrics));
    EXPECT_EQ(CueTimes(), (std::vector<double>{0.5, 1.0, 30.0, 40.0}));
    EXPECT_EQ(reloads, 0);
    // The rows still count as stamped, so the work can be saved again once writing succeeds.
    EXPECT_TRUE(editor->Editing().Stamped());
}

TEST_F(LyricsEditorDialogTest, TheToolbarDrivesTheTrack) {
    OpenEditor();
    Trigger(kEditorPlay);
    ASSERT_TRUE(WaitFor([&] { return bridge->State() == 1 && bridge->PositionMs() >= 1000; }));
    // Play while playing does not start the track over.
    Trigger(kEditorPlay);
    QCoreApplication::processEvents();
    // Starting over would have thrown the position back to near 0, below the second already
    // played.
    EXPECT_GE(bridge->PositionMs(), 1000);
    EXPECT_EQ(bridge->State(), 1);

    Trigger(kEditorPause);
    ASSERT_TRUE(WaitFor([&] { return bridge->State() == 2; }));
    // The reference for both jumps: forward must land 5 s after it and rewind must come back to
    // it, each within half a second.
    const qint64 paused = bridge->PositionMs();

    Trigger(kEditorForward);
    ASSERT_TRUE(WaitFor([&] { return bridge->PositionMs() >= paused + 4500; }, 5000)) << bridge->PositionMs();
    EXPECT_LE(bridge->PositionMs(), paused + 5500);
    Trigger(kEditorRewind);
    ASSERT_TRUE(WaitFor([&] { return bridge->PositionMs() <= paused + 500; }, 5000)) << bridge->PositionMs();
    EXPECT_GE(bridge->PositionMs(), paused - 500);

    // Pause again resumes.
    Trigger(kEditorPause);
    ASSERT_TRUE(WaitFor([&] { return bridge->State() == 1; }));
    Trigger(kEditorStop);
    ASSERT_TRUE(WaitFor([&] { return bridge->State() == 0; }));
    // Pause does not start a stopped track; Play does.
    Trigger(kEditorPause);
    // Gives a wrongly started track the chance to show up in the state before it is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(bridge->State(), 0);
    Trigger(kEditorPlay);
    EXPECT_TRUE(WaitFor([&] { return bridge->State() == 1; }));
}

TEST_F(LyricsEditorDialogTest, TheLyricsOfATrackNoLongerPlayingAreSavedToTheirOwnFile) {
    OpenEditor();
    editor->SelectRow(0);
    // The next entry opens underneath the editor (the track ended, say).
    ASSERT_TRUE(bridge->List().OpenEntry(1));
    // One cue instead of four: the bridge now holds the other track's lyrics while the editor
    // keeps its own rows.
    ASSERT_EQ(bridge->Lyrics().CueCount(), 1);
    const std::u16string stamp = FormatTimeTag(static_cast<double>(bridge->PositionMs()) * 0.001);
    // Tags of equal width compare as text in time order. The stamp has to stay below 1 s so that
    // Alpha is still written before Beta.
    ASSERT_LT(stamp, u"[00:01.00]");
    Trigger(kEditorMark);
    Trigger(kEditorSave);

    // The save goes to the path the editor was given when it was made, whatever track is open by
    // then.
    EXPECT_EQ(ReadBytes(lrcPath), Utf16Le(stamp + u"Alpha\n[00:01.00]<00:01.00>Be<00:01.40>ta\n"
                                          u"[00:30.00]<00:30.00>Be<00:30.40>ta\n[00:40.00]Gamma`Comparison\n"));
    EXPECT_EQ(ReadBytes(music.Path16("other.lrc")), Utf16Le(u"[00:00.20]Other track\n"));
    EXPECT_EQ(bridge->Lyrics().CueLine(0).text, u"Other track");
    // The bridge's document was not the one edited, so it is neither changed nor announced as
    // reloaded.
    EXPECT_EQ(reloads, 0);
    ASSERT_EQ(List()->topLevelItemCount(), 4);
    EXPECT_EQ(Cell(0, 1), "Alpha");
}

TEST_F(LyricsEditorDialogTest, TheCommandOpensTheEditorOnTheLoadedLyrics) {
    CommandDialogs dialogs(*bridge, nullptr);
    // A track without lyrics: the command opens nothing.
    test::WriteToneWav(music.Path("bare.wav"), 500);
    ASSERT_TRUE(bridge->List().AddEntry(music.Path16("bare.wav")));
    ASSERT_TRUE(bridge->List().OpenEntry(2));
    ASSERT_FALSE(bridge->Lyrics().Loaded());
    {
        bool opened = false;
        QTimer guard;
        // Should a dialog open by mistake, Run would wait in it; the timer keeps firing inside
        // that loop, notes the dialog and closes it, so the test fails instead of hanging.
        guard.setInterval(20);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
        guard.start();
        // The command still counts as handled although it has nothing to open.
        EXPECT_TRUE(dialogs.Run(kCmdLyricsEditor, 0));
        EXPECT_FALSE(opened);
    }

    // The lyrics of the second entry are loaded while the first row is selected: the editor
    // works on the lyrics that are loaded.
    ASSERT_TRUE(bridge->List().OpenEntry(1));
    // Stays -1 if no editor appears, which tells that case apart from an editor without rows.
    int rows = -1;
    std::u16string path;
    // Set up before Run, which does not return until the dialog is closed; the values are copied
    // out here because the editor may be gone afterwards.
    test::WhenModal<LyricsEditor>([&](LyricsEditor* e) {
        rows = e->Editing().RowCount();
        path = e->LyricsPath();
        e->reject();
    });
    EXPECT_TRUE(dialogs.Run(kCmdLyricsEditor, 0));
    // The one cue of other.lrc, where the first entry's lyrics would have given four rows.
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(path, music.Path16("other.lrc"));
}

}  // namespace
}  // namespace tl
