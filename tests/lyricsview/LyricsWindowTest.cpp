// The lyrics in the main window over a real bridge (Null device): the position timer's queries
// follow the display mode (none while only the playlist shows, the current line at once when the
// lyrics come back), and the bubble while the window is minimised.
#include <QBitmap>
#include <QPainter>
#include <QTest>
#include <memory>

#include "lyrics/LyricsDocument.h"
#include "shell/window/LyricsBubble.h"
#include "shell/window/LyricsPane.h"
#include "shell/window/LyricsView.h"
#include "shell/window/MainWindow.h"
#include "shell/window/PlayerBridge.h"
#include "shell/window/WindowCommands.h"
#include "tests/lyricsview/LyricsQtTestUtil.h"
#include "tests/support/WindowRig.h"
#include "tests/window/WindowTestSupport.h"

using namespace tl;

class LyricsWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void playlistModeAsksNothingAndTheLyricsShowTheLineAtOnce();
    void minimisedWindowShowsTheBubbleAndATapBringsItBack();
    void bubbleRunsLongLinesAsAMarquee();

private:
    // The pane's top band where the current line is drawn, and the same band drawn afresh.
    static QImage Band(const QImage& image, int height) { return image.copy(0, 0, image.width(), height); }
    QImage Redrawn(LyricsPane* pane, const QString& text, int& height);
    void StartPlaying();

    std::unique_ptr<test::WindowRig> rig_;
};

void LyricsWindowTest::init() {
    rig_ = std::make_unique<test::WindowRig>("lyrics-window", [](const test::PlayerHome& home) {
        test::WriteFileBytes(QString::fromStdString(home.Path("registry.reg")),
                             "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\r\n"
                             "\"ShowMode\"=dword:00000000\r\n\"SentenceMode\"=dword:00000002\r\n"
                             "\"ShowBubble\"=dword:00000001\r\n\"TrayIcon\"=dword:00000000\r\n\r\n");
    });
    QVERIFY(rig_->Exposed());
}

void LyricsWindowTest::cleanup() { rig_.reset(); }

void LyricsWindowTest::StartPlaying() {
    const std::string music = rig_->home.Dir("music");
    test::WriteToneWav(music + "/song.wav", 8000);
    QVERIFY(test::WriteFileBytes(QString::fromStdString(music + "/song.lrc"),
                                 test::Utf16LeFile(u"[00:00.00]Alpha\n[00:01.00]Bravo\n[00:30.00]Charlie\n")));
    rig_->bridge->Start(QStringList{QString::fromStdString(music + "/song.wav")});
    QVERIFY(QTest::qWaitFor([&] { return rig_->bridge->State() == 1 && rig_->bridge->PositionMs() >= 1300; }, 15000));
    QVERIFY(rig_->bridge->Lyrics().Loaded());
}

QImage LyricsWindowTest::Redrawn(LyricsPane* pane, const QString& text, int& height) {
    const LyricsStyle& st = pane->Style();
    const LyricsPaneMetrics m = pane->Metrics();
    QImage image(pane->size(), QImage::Format_RGB32);
    image.fill(st.display);
    QPainter p(&image);
    height = DrawLyricText(&p, st.font, st.align, st.margin, 0, m.width - st.rightGap, text, st.highlight);
    return image;
}

void LyricsWindowTest::playlistModeAsksNothingAndTheLyricsShowTheLineAtOnce() {
    StartPlaying();
    // Several timer ticks in the playlist-only mode: the document was never asked.
    QTest::qWait(800);
    QCOMPARE(rig_->bridge->Lyrics().Window().Current().line, nullptr);
    QVERIFY(!rig_->window->MainPane()->isVisible());

    rig_->window->RunCommand(kCmdShowLyrics);
    // No timer tick in between: the layout asked at once.
    auto* pane = static_cast<LyricsPane*>(rig_->window->MainPane());
    QVERIFY(pane->isVisible());
    const QImage shot = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int height = 0;
    const QImage bravo = Redrawn(pane, "Bravo", height);
    QVERIFY(height > 0);
    QCOMPARE(Band(shot, height), Band(bravo, height));
    int alphaHeight = 0;
    QVERIFY(Band(shot, height) != Band(Redrawn(pane, "Alpha", alphaHeight), height));
}

void LyricsWindowTest::minimisedWindowShowsTheBubbleAndATapBringsItBack() {
    StartPlaying();
    rig_->window->RunCommand(kCmdShowLyrics);
    rig_->window->showMinimized();
    QTRY_VERIFY(rig_->window->Lyrics()->Bubble() != nullptr);
    LyricsBubble* bubble = rig_->window->Lyrics()->Bubble();
    QVERIFY(bubble->isVisible());
    QVERIFY(bubble->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(bubble->windowFlags() & Qt::FramelessWindowHint);
    // Shaped: the corners of the picture are cut away, its middle is kept.
    const QRegion shape = bubble->mask();
    QVERIFY(!shape.isEmpty());
    QVERIFY(!shape.contains(QPoint(0, 0)));
    QVERIFY(shape.contains(bubble->rect().center()));
    QCOMPARE(bubble->Text(), QStringLiteral("Bravo"));

    QTest::mouseClick(bubble, Qt::LeftButton, {}, bubble->rect().center());
    QTRY_VERIFY(!rig_->window->isMinimized());
    QVERIFY(rig_->window->Lyrics()->Bubble() == nullptr);

    // Without "ShowBubble"-worthy mode (the playlist only) no bubble comes.
    rig_->window->RunCommand(kCmdShowPlaylist);
    rig_->window->showMinimized();
    QTest::qWait(100);
    QVERIFY(rig_->window->Lyrics()->Bubble() == nullptr);
}

void LyricsWindowTest::bubbleRunsLongLinesAsAMarquee() {
    QImage picture(200, 40, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    LyricsBubble bubble(picture, QRect(10, 10, 180, 20), 25);
    bubble.SetText("Short");
    QVERIFY(!bubble.Scrolling());
    const QImage still = bubble.grab().toImage();
    bubble.Step();
    QCOMPARE(bubble.grab().toImage(), still);

    bubble.SetText("A line far too long to fit into the little bubble at any reasonable font size at all");
    QVERIFY(bubble.Scrolling());
    const QImage first = bubble.grab().toImage();
    bubble.Step();
    QCOMPARE(bubble.MarqueeOffset(), 5);
    const QImage second = bubble.grab().toImage();
    QVERIFY(first != second);
    // Outside the text box the picture stays as it was.
    QCOMPARE(second.copy(0, 0, 200, 10), first.copy(0, 0, 200, 10));
    bubble.SetText("Short");
    QVERIFY(!bubble.Scrolling());
    QCOMPARE(bubble.MarqueeOffset(), 0);
}

QTEST_MAIN(LyricsWindowTest)
#include "LyricsWindowTest.moc"
