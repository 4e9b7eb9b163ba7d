// "About": the buffer text's numbers, its refresh while the box is open, and the command showing
// the engine's buffers of a playing track.
#include <QLabel>

#include "PagesTestSupport.h"
#include "dialogs/AboutDialog.h"
#include "shell/window/WindowCommands.h"
#include "tests/menus/MenuTestSupport.h"
#include "tests/window/WindowTestSupport.h"

namespace tl::test {

namespace {

// Checks the About box's buffer lines at three depths: as text built from four byte counts, in a
// dialog fed by a counting callback, and in the dialog the window's command opens while a track
// plays. The first fixes wording and arithmetic with literal strings; the later two compare the
// label with BufferText or with parts of the same wording.
QString Text(quint32 su, quint32 st, quint32 au, quint32 at) {
    return AboutDialog::BufferText({su, st, au, at});
}

}  // namespace

class AboutDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bufferText_data();
    void bufferText();
    void refreshedWhileOpen();
    void aboutCommandShowsThePlayingBuffers();
};

// The share comes from the bytes, not from the kilobytes shown: 3000 of 65536 is 4.57, so 4, while
// 2 KB of 64 KB would give 3. Likewise 2047 of 4096 gives 49, not 25.
void AboutDialogTest::bufferText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("want");
    QTest::newRow("all empty") << Text(0, 0, 0, 0)
                               << "Buffer information\nStreaming:\t0 KB / 0 KB (0 %)\nAudio :\t\t0 KB / 0 KB (0 %)";
    // Kilobytes are cut down, never rounded; the share is cut down too.
    QTest::newRow("cut down") << Text(3000, 65536, 2047, 4096)
                              << "Buffer information\nStreaming:\t2 KB / 64 KB (4 %)\nAudio :\t\t1 KB / 4 KB (49 %)";
    // A total of 0 gives a share of 0 instead of a division by zero; the used bytes still show,
    // 5000 / 1024 as 4.
    QTest::newRow("no total, no share") << Text(5000, 0, 1024, 0)
                                        << "Buffer information\nStreaming:\t4 KB / 0 KB (0 %)\nAudio :\t\t1 KB / 0 KB (0 %)";
    QTest::newRow("full") << Text(131072, 131072, 40960, 40960)
                          << "Buffer information\nStreaming:\t128 KB / 128 KB (100 %)\nAudio :\t\t40 KB / 40 KB (100 %)";
    // Used x 100 does not fit 32 bits here.
    QTest::newRow("large") << Text(4000000000u, 4294967295u, 0, 1)
                           << "Buffer information\nStreaming:\t3906250 KB / 4194303 KB (93 %)\nAudio :\t\t0 KB / 0 KB (0 %)";
}

void AboutDialogTest::bufferText() {
    QFETCH(QString, text);
    QFETCH(QString, want);
    QCOMPARE(text, want);
}

void AboutDialogTest::refreshedWhileOpen() {
    int calls = 0;
    AboutDialog dialog([&calls] {
        ++calls;
        // The nth call reports n KB, so the label tells which reading it shows.
        return PlayerBridge::Buffers{0, 0, quint32(calls) * 1024, 64 * 1024};
    });
    dialog.show();
    QCOMPARE(Named<QLabel>(&dialog, "version")->text(), QStringLiteral("Tunelume V1.39"));
    QCOMPARE(dialog.BufferLabel()->text(), AboutDialog::BufferText({0, 0, 1024, 65536}));
    QTRY_VERIFY_WITH_TIMEOUT(calls >= 2, 5000);
    // Compared through calls, not a fixed 2, since the count may have gone further by the time the
    // wait ends.
    QCOMPARE(dialog.BufferLabel()->text(), AboutDialog::BufferText({0, 0, quint32(calls) * 1024, 65536}));
}

void AboutDialogTest::aboutCommandShowsThePlayingBuffers() {
    WindowRig rig("pages-about");
    const std::string track = rig.home.Path("tone.wav");
    WriteToneWav(track, 5000);
    rig.bridge->Start(QStringList{QString::fromStdString(track)});
    QTRY_COMPARE_WITH_TIMEOUT(rig.bridge->State(), 1, 10000);
    const quint32 total = rig.bridge->BufferInfo().audioTotal;
    QVERIFY(total > 0);

    QString version, shown;
    // Set up before RunCommand, because the texts are compared as soon as that returns.
    WhenModal<AboutDialog>([&](AboutDialog* d) {
        version = Named<QLabel>(d, "version")->text();
        shown = d->BufferLabel()->text();
        d->accept();
    });
    rig.window->RunCommand(kCmdAbout);
    QCOMPARE(version, QStringLiteral("Tunelume V1.39"));
    QVERIFY2(shown.startsWith(QStringLiteral("Buffer information\nStreaming:\t0 KB / 0 KB (0 %)\nAudio :\t\t")),
             qPrintable(shown));
    // The used part moves during playback, so the number checked here is the total.
    QVERIFY2(shown.contains(QStringLiteral(" KB / %1 KB (").arg(total / 1024)), qPrintable(shown));
}

int RunAboutDialogTests(int argc, char** argv) {
    AboutDialogTest t;
    return QTest::qExec(&t, argc, argv);
}

}  // namespace tl::test

#include "AboutDialogTest.moc"
