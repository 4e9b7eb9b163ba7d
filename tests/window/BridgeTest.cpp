// The bridge between the player core and the window: the engine's threads post into the Qt event
// loop, and the window hears typed signals on its own thread, in order, with the core having
// acted first (a finished track moves the playlist on). Real PlayerCore on the Null device.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

#include "playlist/Playlist.h"
#include "shell/window/PlayerBridge.h"
#include "tests/support/TempDir.h"
#include "tests/window/WindowTestSupport.h"

using namespace tl;

class BridgeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void endOfTrackMovesOnAndSignalsArriveOnTheWindowThread();
    void orderedStopLeavesNoStaleStopped();
    void levelsFollowDrawPeek();
    void exitWritesDefaultPlaylistAndResumeValues();

private:
    struct Record {
        int state;
        bool error;
        int current;        // the playlist's current entry when the window heard it
        bool onUiThread;
    };
    // Collects the state signals as the window would see them.
    static std::vector<Record>* Watch(PlayerBridge& bridge, std::vector<Record>& into);

    std::unique_ptr<test::TempDir> home_;
    std::string folder_;
};

void BridgeTest::initTestCase() {
    home_ = std::make_unique<test::TempDir>("bridge");
    qputenv("TUNELUME_HOME", QByteArray::fromStdString(home_->Dir("home")));
    qputenv("TUNELUME_AUDIO", "null");
    folder_ = home_->Dir("music");
    test::WriteToneWav(folder_ + "/a.wav", 300);
    test::WriteToneWav(folder_ + "/b.wav", 300);
}

std::vector<BridgeTest::Record>* BridgeTest::Watch(PlayerBridge& bridge, std::vector<Record>& into) {
    QObject::connect(&bridge, &PlayerBridge::stateChanged, &bridge, [&bridge, &into](int state, bool error) {
        into.push_back({state, error, bridge.CurrentIndex(), QThread::currentThread() == qApp->thread()});
    });
    return &into;
}

void BridgeTest::endOfTrackMovesOnAndSignalsArriveOnTheWindowThread() {
    PlayerBridge bridge;
    bridge.LoadSettings();
    std::vector<Record> seen;
    Watch(bridge, seen);
    bridge.Start(QStringList{QString::fromStdString(folder_)});
    QCOMPARE(bridge.Count(), 2);
    QCOMPARE(bridge.CurrentIndex(), 0);

    // The first track ends (Stopped without error), the core opens and plays the second, which
    // the window hears as Playing with entry 1 current.
    auto secondPlays = [&] {
        bool ended = false;
        for (const Record& r : seen) {
            if (r.state == 0 && !r.error && r.current == 1) ended = true;
            if (ended && r.state == 1 && r.current == 1) return true;
        }
        return false;
    };
    QVERIFY2(QTest::qWaitFor(secondPlays, 10000), "the second track never played");
    for (const Record& r : seen) QVERIFY(r.onUiThread);
    // Nothing the engine posted is lost or out of order: Preparing comes before Playing.
    QVERIFY(seen.size() >= 3);
    QCOMPARE(seen.front().state, 3);
    QVERIFY(std::any_of(seen.begin(), seen.end(), [](const Record& r) { return r.state == 1 && r.current == 0; }));

    // Past the end of the list without repeat: entry 0 is current again and nothing plays.
    QVERIFY(QTest::qWaitFor([&] { return !bridge.Running() && bridge.State() == 0 && bridge.CurrentIndex() == 0; },
                            10000));
}

void BridgeTest::orderedStopLeavesNoStaleStopped() {
    PlayerBridge bridge;
    bridge.LoadSettings();
    std::vector<Record> seen;
    Watch(bridge, seen);
    test::TempDir local("bridge-long");
    const std::string longTrack = local.Path("long.wav");
    test::WriteToneWav(longTrack, 5000);
    bridge.Start(QStringList{QString::fromStdString(longTrack), QString::fromStdString(folder_ + "/a.wav")});
    QVERIFY(QTest::qWaitFor([&] { return bridge.State() == 1; }, 10000));
    // Give the engine's Playing time to be queued but not yet taken: the stop must drop it or
    // any Stopped the decode thread posts on its way out.
    bridge.ExecuteCommand(kCmdStop);
    const size_t heardAtStop = seen.size();
    QTest::qWait(600);
    for (size_t i = heardAtStop; i < seen.size(); ++i)
        QVERIFY2(seen[i].state != 0, "a Stopped heard after the window's own Stop");
    QCOMPARE(bridge.CurrentIndex(), 0);
    QCOMPARE(bridge.State(), 0);
    QVERIFY(!bridge.Running());
}

void BridgeTest::levelsFollowDrawPeek() {
    PlayerBridge bridge;
    bridge.LoadSettings();
    QSignalSpy levels(&bridge, &PlayerBridge::levels);
    bridge.SetDrawPeek(true);
    bridge.Start(QStringList{QString::fromStdString(folder_ + "/a.wav")});
    QVERIFY(QTest::qWaitFor([&] { return bridge.State() == 1; }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return !bridge.Running(); }, 10000));
    QVERIFY(!levels.isEmpty());
    bool loud = false;
    for (const QList<QVariant>& l : levels) {
        const int left = l.at(0).toInt(), right = l.at(1).toInt();
        QVERIFY(left >= 0 && left <= 100 && right >= 0 && right <= 100);
        if (left > 10) loud = true;
    }
    QVERIFY2(loud, "a half-scale tone never showed on the meter");

    bridge.SetDrawPeek(false);
    QVERIFY(!bridge.DrawPeek());
    levels.clear();
    bridge.ExecuteCommand(kCmdPlayPause, 0);
    QVERIFY(QTest::qWaitFor([&] { return bridge.State() == 1; }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return !bridge.Running(); }, 10000));
    // With metering off only the engine's closing reset to zero arrives.
    for (const QList<QVariant>& l : levels) {
        QCOMPARE(l.at(0).toInt(), 0);
        QCOMPARE(l.at(1).toInt(), 0);
    }
}

void BridgeTest::exitWritesDefaultPlaylistAndResumeValues() {
    test::TempDir home("bridge-exit");
    qputenv("TUNELUME_HOME", QByteArray::fromStdString(home.path()));
    // "Resume" on, so the exit records where the player was.
    home.File("registry.reg",
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\r\n\"Resume\"=dword:00000001\r\n\r\n");
    {
        PlayerBridge bridge;
        bridge.LoadSettings();
        bridge.Start(QStringList{QString::fromStdString(folder_)});
        QCOMPARE(bridge.Count(), 2);
        bridge.ExecuteCommand(kCmdNext);
        QCOMPARE(bridge.CurrentIndex(), 1);
        bridge.SetWindowPosition(QPoint(31, 47));
        bridge.Exit();
        QVERIFY(bridge.Exited());
    }
    const test::Bytes playlist = test::ReadBytes(home.Path("Cadenzo.m3u"));
    const std::string text(playlist.begin(), playlist.end());
    QVERIFY2(text.find("a.wav") != std::string::npos && text.find("b.wav") != std::string::npos, text.c_str());
    const test::Bytes reg = test::ReadBytes(home.Path("registry.reg"));
    const std::string regText(reg.begin(), reg.end());
    QVERIFY2(regText.find("\"Window Left\"=dword:0000001f") != std::string::npos, regText.c_str());
    QVERIFY(regText.find("\"Window Top\"=dword:0000002f") != std::string::npos);
    QVERIFY(regText.find("\"ResumeTrack\"=dword:00000001") != std::string::npos);
    qputenv("TUNELUME_HOME", QByteArray::fromStdString(home_->Path("home")));
}

QTEST_GUILESS_MAIN(BridgeTest)
#include "BridgeTest.moc"
