// One player per user: two SingleInstance objects in one process play the first and the second
// start. Each test gets its own TUNELUME_HOME, so the socket lives in a fresh folder.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Text.h"
#include "shell/CommandListMessage.h"
#include "shell/window/SingleInstance.h"
#include "tests/support/EnvScope.h"
#include "tests/support/PlayerHome.h"

using tl::SingleInstance;

namespace {

// Builds one message as raw bytes: the tag and the length as 32-bit numbers, lowest byte first,
// then the payload. Tag 563 is 0x233 and goes out as 33 02 00 00. The length is written as given
// and not checked against the payload, so a caller can make a header that lies.
QByteArray Frame(uint32_t tag, uint32_t length, const QByteArray& payload) {
    QByteArray out;
    for (int s = 0; s < 32; s += 8) out.append(static_cast<char>(tag >> s));
    for (int s = 0; s < 32; s += 8) out.append(static_cast<char>(length >> s));
    return out + payload;
}

// Uses lstat, so a symbolic link at the path is reported as a link and not as what it points to. A
// failed lookup gives 0, which passes neither S_ISSOCK nor S_ISDIR, so a missing file fails those
// checks.
mode_t ModeOf(const QString& path) {
    struct stat st {};
    if (lstat(tl::PathToNative(path.toStdU16String()).c_str(), &st) != 0) return 0;
    return st.st_mode;
}

}  // namespace

// QtTest runs each private slot as a test, with init() before and cleanup() after it. A slot
// ending in _data fills the table for the test of the same name, and each row gets its own init()
// and cleanup(), so no row sees the socket of another.
class SingleInstanceTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<tl::test::PlayerHome> home_;

    // Sends raw bytes as a stranger would and tells whether the player hung up on us.
    static bool DroppedAfterSending(const QByteArray& bytes, int withinMs) {
        QLocalSocket s;
        s.connectToServer(SingleInstance::SocketPath());
        // No connection counts as "not dropped", so a test whose player never listened fails here
        // and does not pass by accident.
        if (!s.waitForConnected(2000)) return false;
        if (!bytes.isEmpty()) {
            s.write(bytes);
            s.flush();
        }
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < withinMs) {
            // Waits with the event loop running. The socket learns of a hang-up through events, so
            // a plain sleep would leave its state at connected.
            QTest::qWait(20);
            if (s.state() == QLocalSocket::UnconnectedState) return true;
        }
        return false;
    }

private slots:
    void init() { home_ = std::make_unique<tl::test::PlayerHome>("instance"); }
    void cleanup() { home_.reset(); }

    void theSecondClaimHandsItsPathsToTheFirst() {
        SingleInstance first, second;
        QVERIFY(first.Claim());
        QVERIFY(first.IsListening());
        QVERIFY(!second.Claim());
        // Attached before the hand-off, because a spy records only signals sent after it was made.
        QSignalSpy received(&first, &SingleInstance::commandListReceived);
        const QStringList paths = {QStringLiteral("/music/with space.mp3"),
                                   QStringLiteral("/music/\"quoted\"  and  double  spaces.ogg"),
                                   QString::fromUtf16(u"/music/\u00e9t\u00e9 \u6f22\u5b57.wav")};
        QVERIFY(SingleInstance::HandOff(paths, 5000));
        // Keeps handling events until the signal has come; a true result from HandOff is not taken
        // as proof that it was already sent.
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
        QCOMPARE(received.at(0).at(0).toStringList(), paths);
    }

    void aHandOffWithoutPathsOnlyRaises() {
        SingleInstance first;
        QVERIFY(first.Claim());
        QSignalSpy received(&first, &SingleInstance::commandListReceived);
        QVERIFY(SingleInstance::HandOff({}, 5000));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
        QVERIFY(received.at(0).at(0).toStringList().isEmpty());
    }

    void handOffsKeepComing() {
        SingleInstance first;
        QVERIFY(first.Claim());
        QSignalSpy received(&first, &SingleInstance::commandListReceived);
        for (int i = 0; i < 3; ++i) QVERIFY(SingleInstance::HandOff({QStringLiteral("/t%1").arg(i)}, 5000));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 3, 5000);
        // The paths are compared by position, so this checks the order of arrival as well as the
        // number.
        for (int i = 0; i < 3; ++i) QCOMPARE(received.at(i).at(0).toStringList(), QStringList{QStringLiteral("/t%1").arg(i)});
    }

    void aHandOffWithNobodyRunningFails() {
        QElapsedTimer t;
        t.start();
        QVERIFY(!SingleInstance::HandOff({QStringLiteral("/a")}, 300));
        // Far looser than the 300 ms asked for, so a slow machine passes but a hand-off that
        // ignores its limit does not.
        QVERIFY(t.elapsed() < 5000);
    }

    void aHandOffWaitsForAPlayerThatIsStillStarting() {
        SingleInstance first;
        QSignalSpy received(&first, &SingleInstance::commandListReceived);
        // The timer fires on this same thread, so the claim can happen in time only if HandOff
        // lets events run while it waits.
        QTimer::singleShot(300, &first, [&first] { first.Claim(); });
        QVERIFY(SingleInstance::HandOff({QStringLiteral("/late")}, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
    }

    void aStaleSocketDoesNotBlockTheNextStart() {
        // A socket file nobody listens on, as a player that crashed leaves it.
        const QString path = SingleInstance::SocketPath();
        // bind() creates the socket file but not the folders above it.
        QVERIFY(QDir().mkpath(path.left(path.lastIndexOf(u'/'))));
        const std::string native = tl::PathToNative(path.toStdU16String());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        // sun_path is a fixed array. Strictly smaller leaves room for the closing NUL, which the
        // zeroed addr already holds.
        QVERIFY(native.size() < sizeof addr.sun_path);
        std::copy(native.begin(), native.end(), addr.sun_path);
        QCOMPARE(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        QCOMPARE(listen(fd, 1), 0);
        // Closing the descriptor ends the listening but leaves the file on disk; only an unlink
        // would remove it.
        close(fd);
        QVERIFY(S_ISSOCK(ModeOf(path)));

        SingleInstance first;
        QVERIFY(first.Claim());
        QVERIFY(first.IsListening());
        QSignalSpy received(&first, &SingleInstance::commandListReceived);
        QVERIFY(SingleInstance::HandOff({QStringLiteral("/after crash")}, 5000));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
    }

    void theNextStartClaimsOnceTheFirstHasGone() {
        {
            SingleInstance first;
            QVERIFY(first.Claim());
        }
        QVERIFY(!QFile::exists(SingleInstance::SocketPath()));
        SingleInstance next;
        QVERIFY(next.Claim());
        QVERIFY(next.IsListening());
    }

    void onlyTheOwnerCanReachTheSocket() {
        // A folder that was left open to others is closed again.
        const QString path = SingleInstance::SocketPath();
        const QString folder = path.left(path.lastIndexOf(u'/'));
        QVERIFY(QDir().mkpath(folder));
        // Set with chmod because the mode of a newly made folder is cut down by the umask.
        QVERIFY(chmod(tl::PathToNative(folder.toStdU16String()).c_str(), 0777) == 0);

        SingleInstance first;
        QVERIFY(first.Claim());
        const mode_t socketMode = ModeOf(path);
        QVERIFY(S_ISSOCK(socketMode));
        // The mask keeps the group and other bits: 0600 gives 0 and passes, 0660 would give 060
        // and fail.
        QCOMPARE(socketMode & 077, mode_t(0));
        const mode_t folderMode = ModeOf(folder);
        QVERIFY(S_ISDIR(folderMode));
        QCOMPARE(folderMode & 0777, mode_t(0700));
    }

    void badFramesAreDroppedAndIgnored_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Four 16-bit units, low byte first: '/', 'a' and two NULs, which is one path and the
        // closing double NUL. The size is passed because the bytes contain NULs that would
        // otherwise end the string early.
        const QByteArray good = QByteArray("/\0a\0\0\0\0\0", 8);
        // Payload and length are right, so the tag alone is at fault.
        QTest::newRow("another tag") << Frame(564, 8, good);
        QTest::newRow("plain text") << QByteArray("GET / HTTP/1.0\r\n\r\n");
        // Two over the limit rather than one, so the length does not turn odd if the limit is
        // even. Only 64 payload bytes follow.
        QTest::newRow("over 1 MiB") << Frame(563, tl::kMaxCommandListBytes + 2, QByteArray(64, 'x'));
        // The length is true and even, but the four units are '/', 'a', 'b' and 'c', with no NUL
        // unit among them.
        QTest::newRow("no closing double NUL") << Frame(563, 8, QByteArray("/\0a\0b\0c\0", 8));
        // The length matches the nine bytes sent, but nine bytes are not a whole number of 16-bit
        // units.
        QTest::newRow("odd length") << Frame(563, 9, good + QByteArray(1, '\0'));
    }
    void badFramesAreDroppedAndIgnored() {
        QFETCH(QByteArray, bytes);
        SingleInstance first;
        QVERIFY(first.Claim());
        QSignalSpy received(&first, &SingleInstance::commandListReceived);
        QVERIFY(DroppedAfterSending(bytes, 5000));
        // Leaves time for a signal that comes after the hang-up to show.
        QTest::qWait(50);
        QCOMPARE(received.count(), 0);
        // The player still listens afterwards.
        QVERIFY(SingleInstance::HandOff({QStringLiteral("/good")}, 5000));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
    }

    void aFullSizeFrameWithoutItsEndIsDropped() {
        SingleInstance first;
        QVERIFY(first.Claim());
        QSignalSpy received(&first, &SingleInstance::commandListReceived);
        // Exactly the limit, all 'x', then more: the reader neither keeps it nor waits for more.
        QByteArray bytes = Frame(563, tl::kMaxCommandListBytes, QByteArray(tl::kMaxCommandListBytes, 'x'));
        bytes += QByteArray(4096, 'y');
        QVERIFY(DroppedAfterSending(bytes, 10000));
        QCOMPARE(received.count(), 0);
    }

    void aSilentOrStalledSenderIsDropped_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        // The first two of the four tag bytes of 563, so what has arrived is right as far as it
        // goes.
        QTest::newRow("half a header") << QByteArray("\x33\x02", 2);
        // The header promises 100 bytes and 10 come, so 90 stay missing.
        QTest::newRow("half a payload") << Frame(563, 100, QByteArray(10, 'a'));
    }
    void aSilentOrStalledSenderIsDropped() {
        QFETCH(QByteArray, bytes);
        SingleInstance first;
        // Short, so the drop falls well inside the 5 seconds that DroppedAfterSending watches.
        first.SetReadTimeout(200);
        QVERIFY(first.Claim());
        QSignalSpy received(&first, &SingleInstance::commandListReceived);
        QVERIFY(DroppedAfterSending(bytes, 5000));
        QCOMPARE(received.count(), 0);
    }

    void strangersCannotHoldEveryConnection() {
        SingleInstance first;
        // Much longer than the test's waits, so a connection closed during the count was turned
        // away and did not time out.
        first.SetReadTimeout(60000);
        QVERIFY(first.Claim());
        QSignalSpy received(&first, &SingleInstance::commandListReceived);
        // More idle connections than the player reads at once: the extra ones are turned away
        // at once, the others are kept until they speak, hang up or time out.
        const int extra = 4;
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < SingleInstance::kMaxConnections + extra; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(SingleInstance::SocketPath());
            // Runs the event loop between connections, so they are dealt with one by one and do
            // not pile up in the listen queue.
            QTest::qWait(10);
        }
        auto count = [&idle](QLocalSocket::LocalSocketState state) {
            return std::count_if(idle.begin(), idle.end(), [state](const auto& s) { return s->state() == state; });
        };
        QTRY_COMPARE_WITH_TIMEOUT(count(QLocalSocket::UnconnectedState), extra, 5000);
        QCOMPARE(count(QLocalSocket::ConnectedState), SingleInstance::kMaxConnections);
        // While they all hold on, a real hand-off finds no room; once they leave it gets through.
        QVERIFY(!SingleInstance::HandOff({QStringLiteral("/x")}, 300));
        for (auto& s : idle) s->disconnectFromServer();
        QVERIFY(SingleInstance::HandOff({QStringLiteral("/x")}, 5000));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
    }

    void theSocketLivesInTheRuntimeFolderWhenThereIsOne() {
        QString path;
        {
            tl::test::EnvScope env;
            env.Set("TUNELUME_HOME", nullptr);
            // The test's own folder plays the runtime folder, so the expected path does not depend
            // on the machine's real one.
            env.Set("XDG_RUNTIME_DIR", home_->path());
            path = SingleInstance::SocketPath();
        }
        QCOMPARE(path, QString::fromStdString(home_->path()) + QStringLiteral("/tunelume/Tunelume Player"));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
