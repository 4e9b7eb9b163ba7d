// The real program, offscreen on the Null device: a track with an LRC file beside it plays, and a
// picture of the main lyrics pane taken by the program once the position passed 2.5 s shows the
// line of that moment at the top in the highlight colour (multi-sentence mode, the default). The
// expectation is drawn afresh from the built-in skin's colours and the default lyrics font.
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include "settings/LyricsFont.h"
#include "shell/window/LyricsPainter.h"
#include "skin/Skin.h"
#include "tests/lyricsview/LyricsQtTestUtil.h"
#include "tests/support/TempDir.h"
#include "tests/window/WindowTestSupport.h"

using namespace tl;

namespace {

struct Cue {
    int ms;
    const char* text;
};
const Cue kCues[] = {{0, "Alpha"}, {1000, "Bravo"}, {2000, "Charlie"}, {6000, "Delta"}};

// The line current at ms: the last one that started at or before it.
QString LineAt(qint64 ms) {
    QString text = kCues[0].text;
    for (const Cue& c : kCues)
        if (c.ms <= ms) text = c.text;
    return text;
}

}  // namespace

class LyricsEndToEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void thePaneShowsTheLineOfTheMoment();
};

void LyricsEndToEndTest::thePaneShowsTheLineOfTheMoment() {
    test::TempDir dir("lyrics-e2e");
    const std::string music = dir.Dir("music");
    test::WriteToneWav(music + "/song.wav", 9000);
    std::u16string lrc = u"[ti:End to end]\n";
    for (const Cue& c : kCues) {
        char tag[32];
        std::snprintf(tag, sizeof tag, "[00:%02d.00]", c.ms / 1000);
        lrc += QString::fromLatin1(tag).toStdU16String() + QString::fromLatin1(c.text).toStdU16String() + u"\n";
    }
    QVERIFY(test::WriteFileBytes(QString::fromStdString(music + "/song.lrc"), test::Utf16LeFile(lrc)));
    const QString shotPath = QString::fromStdString(dir.Path("pane.png"));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TUNELUME_HOME", QString::fromStdString(dir.Dir("home")));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TUNELUME_GRAB_LYRICS", "2500:" + shotPath);
    env.remove("XDG_RUNTIME_DIR");
    p.setProcessEnvironment(env);
    p.start(CADENZO_BIN, {"--audio=null", QString::fromStdString(music + "/song.wav")});
    QString err;
    const QRegularExpression said("Lyrics grab: (\\d+) (saved|failed)");
    QRegularExpressionMatch m;
    const bool grabbed = QTest::qWaitFor([&] {
        err += QString::fromUtf8(p.readAllStandardError());
        m = said.match(err);
        return m.hasMatch() || p.state() == QProcess::NotRunning;
    }, 20000);
    p.terminate();
    QVERIFY(p.waitForFinished(15000));
    QVERIFY2(grabbed && m.hasMatch(), qPrintable(err));
    QCOMPARE(m.captured(2), QStringLiteral("saved"));
    const qint64 at = m.captured(1).toLongLong();
    QVERIFY2(at >= 2500, qPrintable(err));

    const QImage shot = QImage(shotPath).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!shot.isNull());
    // The window's screen: the handheld's client area at "UiScale" 2.
    const ScreenMetrics screen = ScreenMetrics::ForClient(480, 536, 192, 192);
    SkinDefinition skin(screen);
    skin.Load(u"");
    const LyricsStyle st = MakeLyricsStyle(skin, screen, LyricsFont{}, 1);
    auto redrawn = [&](const QString& text, int& height) {
        QImage image(shot.size(), QImage::Format_RGB32);
        image.fill(st.display);
        QPainter painter(&image);
        height = DrawLyricText(&painter, st.font, st.align, st.margin, 0, shot.width() - st.rightGap, text, st.highlight);
        return image;
    };
    int height = 0;
    const QImage expected = redrawn(LineAt(at), height);
    QVERIFY(height > 0 && height < shot.height());
    QCOMPARE(shot.copy(0, 0, shot.width(), height), expected.copy(0, 0, shot.width(), height));
    // The line before it is not what is shown.
    int other = 0;
    QVERIFY(shot.copy(0, 0, shot.width(), height) != redrawn(LineAt(at - 1000), other).copy(0, 0, shot.width(), height));
}

QTEST_MAIN(LyricsEndToEndTest)
#include "LyricsEndToEndTest.moc"
