// The real program, offscreen on the Null device: a folder of two tracks plays in turn, closing
// it (SIGTERM, as the desktop does at log-out) writes the default playlist and the resume values,
// and a second start hands its paths to the running window or only brings it forward. The
// program reports what it opens and each engine state on standard error when
// TUNELUME_TRACE_EVENTS is set; the tests read that.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>

#include "tests/support/TempDir.h"
#include "tests/window/WindowTestSupport.h"

namespace {

// One running cadenzo with its standard error collected.
class Player {
public:
    Player(const QString& home, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TUNELUME_HOME", home);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TUNELUME_TRACE_EVENTS", "1");
        env.remove("XDG_RUNTIME_DIR");
        p_.setProcessEnvironment(env);
        p_.setProcessChannelMode(QProcess::SeparateChannels);
        p_.start(CADENZO_BIN, QStringList{"--audio=null"} + args);
    }
    ~Player() {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(5000);
        }
    }
    QString Err() {
        err_ += QString::fromUtf8(p_.readAllStandardError());
        return err_;
    }
    // Waits until the lines appear on standard error in this order (each after the one before).
    bool WaitForLines(const QStringList& lines, int timeoutMs = 15000) {
        return QTest::qWaitFor([&] {
            const QString e = Err();
            qsizetype at = 0;
            for (const QString& l : lines) {
                at = e.indexOf(l, at);
                if (at < 0) return false;
                at += l.size();
            }
            return true;
        }, timeoutMs);
    }
    bool Close() {
        p_.terminate();
        return p_.waitForFinished(15000) && p_.exitStatus() == QProcess::NormalExit && p_.exitCode() == 0;
    }
    QProcess& Process() { return p_; }

private:
    QProcess p_;
    QString err_;
};

QString ReadText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The program's own trace lines, without what Qt's platform plugin says.
QString Trace(const QString& err) {
    QStringList out;
    for (const QString& l : err.split('\n'))
        if (l.startsWith("Track ") || l.startsWith("State: ")) out << l;
    return out.join('\n');
}

// The registry file with "Resume" on, so the exit records where the player was.
void ResumeOn(const QString& home) {
    QDir().mkpath(home);
    QFile f(home + "/registry.reg");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\r\n\"Resume\"=dword:00000001\r\n\r\n");
}

}  // namespace

class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void folderPlaysInTurnAndClosingKeepsTheSession();
    void secondStartHandsOverItsPaths();
    void secondStartWithoutPathsChangesNothing();
    void staleSocketDoesNotBlockTheNextStart();

private:
    std::unique_ptr<tl::test::TempDir> dir_;
    QString music_;
};

void EndToEndTest::initTestCase() {
    dir_ = std::make_unique<tl::test::TempDir>("window-e2e");
    music_ = QString::fromStdString(dir_->Dir("music"));
    tl::test::WriteToneWav(dir_->Path("music/1 first.wav"), 400);
    tl::test::WriteToneWav(dir_->Path("music/2 second.wav"), 8000);
    dir_->Dir("other");
    tl::test::WriteToneWav(dir_->Path("other/with space.wav"), 8000);
    tl::test::WriteToneWav(dir_->Path("other/plain.wav"), 400);
}

void EndToEndTest::folderPlaysInTurnAndClosingKeepsTheSession() {
    const QString home = QString::fromStdString(dir_->Dir("home-turn"));
    ResumeOn(home);
    Player p(home, {music_});
    // The core opens the next track as it takes the Stopped, before the window hears of it.
    QVERIFY2(p.WaitForLines({"Track 1: 1 first", "State: Playing", "Track 2: 2 second", "State: Stopped",
                             "State: Playing"}),
             qPrintable(p.Err()));
    QVERIFY2(p.Close(), qPrintable(p.Err()));
    const QString m3u = ReadText(home + "/Cadenzo.m3u");
    QVERIFY2(m3u.contains(music_ + "/1 first.wav") && m3u.contains(music_ + "/2 second.wav"), qPrintable(m3u));
    const QString reg = ReadText(home + "/registry.reg");
    QVERIFY2(reg.contains("\"ResumeTrack\"=dword:00000001"), qPrintable(reg));
    QVERIFY(reg.contains("\"Window Left\"="));

    // Started again without paths, it comes back to the second track.
    Player again(home, {});
    QVERIFY2(again.WaitForLines({"Track 2: 2 second"}), qPrintable(again.Err()));
    QVERIFY2(again.Close(), qPrintable(again.Err()));
}

void EndToEndTest::secondStartHandsOverItsPaths() {
    const QString home = QString::fromStdString(dir_->Dir("home-handoff"));
    Player first(home, {music_ + "/2 second.wav"});
    QVERIFY2(first.WaitForLines({"Track 1: 2 second", "State: Playing"}), qPrintable(first.Err()));

    const QString spaced = QString::fromStdString(dir_->Path("other/with space.wav"));
    const QString plain = QString::fromStdString(dir_->Path("other/plain.wav"));
    Player second(home, {spaced, plain});
    QVERIFY(second.Process().waitForFinished(15000));
    QCOMPARE(second.Process().exitCode(), 0);
    QVERIFY2(first.WaitForLines({"State: Playing", "Track 1: with space", "State: Playing"}), qPrintable(first.Err()));
    QVERIFY(first.Close());
    const QString m3u = ReadText(home + "/Cadenzo.m3u");
    QVERIFY2(m3u.contains(spaced) && m3u.contains(plain) && !m3u.contains("2 second"), qPrintable(m3u));
    QVERIFY(m3u.indexOf(spaced) < m3u.indexOf(plain));
}

void EndToEndTest::secondStartWithoutPathsChangesNothing() {
    const QString home = QString::fromStdString(dir_->Dir("home-raise"));
    Player first(home, {music_ + "/2 second.wav"});
    QVERIFY2(first.WaitForLines({"Track 1: 2 second", "State: Playing"}), qPrintable(first.Err()));
    const QString before = Trace(first.Err());

    Player second(home, {});
    QVERIFY(second.Process().waitForFinished(15000));
    QCOMPARE(second.Process().exitCode(), 0);
    QTest::qWait(300);
    // Nothing was opened or stopped by it.
    QCOMPARE(Trace(first.Err()), before);
    QVERIFY(first.Close());
    const QString m3u = ReadText(home + "/Cadenzo.m3u");
    QVERIFY2(m3u.contains("2 second.wav"), qPrintable(m3u));
}

void EndToEndTest::staleSocketDoesNotBlockTheNextStart() {
    const QString home = QString::fromStdString(dir_->Dir("home-stale"));
    // What a crashed player leaves: a socket file nobody listens on.
    const QByteArray socketPath = (home + "/instance/Tunelume Player").toLocal8Bit();
    QVERIFY(QDir().mkpath(home + "/instance"));
    QFile::setPermissions(home + "/instance", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    qstrncpy(addr.sun_path, socketPath.constData(), sizeof addr.sun_path);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    QVERIFY(QFile::exists(home + "/instance/Tunelume Player"));

    Player p(home, {music_ + "/1 first.wav"});
    QVERIFY2(p.WaitForLines({"Track 1: 1 first", "State: Playing"}), qPrintable(p.Err()));
    QVERIFY(p.Close());
}

QTEST_GUILESS_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
