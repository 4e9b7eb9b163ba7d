/*
 * Lets one player per user run and passes a later start's paths to it. Claim takes the file lock
 * first, then replaces the socket file and listens; the order matters, because holding the lock is
 * what entitles it to remove that file. On the other side HandOff sends a frame and waits for
 * kAck, while AcceptPending and ReadFrom gather the bytes, answer, and queue commandListReceived.
 * Both sides get the path from SocketPath, so they must see the same environment to meet.
 */
#include "shell/window/SingleInstance.h"

#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <span>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "shell/CommandListMessage.h"

namespace tl {

namespace {

constexpr char kAck = 0x01;

QString FromPath(const std::u16string& p) { return QString::fromStdU16String(p); }
std::string Native(const QString& p) { return PathToNative(p.toStdU16String()); }

// An empty TUNELUME_HOME counts as unset. The runtime folder is taken if its path is absolute and
// it is an existing directory of the effective user; otherwise the config folder serves, and
// without that the result is empty.
QString InstanceFolder() {
    const char* home = std::getenv("TUNELUME_HOME");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!(home && *home) && runtime && *runtime == '/') {
        struct stat st {};
        if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
            return FromPath(PathFromNative(runtime)) + QStringLiteral("/tunelume");
    }
    const std::u16string config = ConfigFolder();
    return config.empty() ? QString() : FromPath(config) + QStringLiteral("/instance");
}

// The folder must be a real folder of ours that nobody else can enter: the socket's own mode
// is not enough on every system, the folder's is.
bool MakePrivateFolder(const QString& folder) {
    const QString parent = folder.left(folder.lastIndexOf(u'/'));
    if (!parent.isEmpty() && !EnsureFolder(parent.toStdU16String())) return false;
    const std::string native = Native(folder);
    // An existing folder is accepted here because the checks below decide; lstat does not follow a
    // symbolic link, so a link in the folder's place is refused.
    if (mkdir(native.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    // Any group or other bit counts: 0755 & 077 is 055, so the mode is set back to 0700.
    if ((st.st_mode & 077) != 0 && chmod(native.c_str(), 0700) != 0) return false;
    return true;
}

void Notice(const char* what, const QString& detail) {
    std::fprintf(stderr, "Single instance: %s%s%s; running on alone.\n", what, detail.isEmpty() ? "" : ": ",
                 detail.toLocal8Bit().constData());
}

}  // namespace

// One sender's bytes so far.
struct SingleInstance::Connection {
    QByteArray buffer;
    bool done = false;
};

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    // The socket file goes before the lock. In the other order a new player could take the lock
    // and listen, and this close would then remove its socket file.
    if (server_) server_->close();   // removes the socket file
    if (lockFd_ >= 0) close(lockFd_);
}

QString SingleInstance::SocketPath() {
    const QString folder = InstanceFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Tunelume Player");
}

bool SingleInstance::IsListening() const { return server_ && server_->isListening(); }

bool SingleInstance::Claim() {
    if (lockFd_ >= 0) return true;
    const QString path = SocketPath();
    if (path.isEmpty() || !MakePrivateFolder(path.left(path.lastIndexOf(u'/')))) {
        Notice("no private folder for the socket", path);
        return true;
    }
    const std::string lockPath = Native(path + QStringLiteral(".lock"));
    // O_CLOEXEC keeps the descriptor out of programs this one starts; an inherited copy would hold
    // the lock after the player ended.
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Notice("cannot open the lock file", QString::fromLocal8Bit(std::strerror(errno)));
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may change errno, so it is saved first; EWOULDBLOCK alone means another holder.
        const int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) return false;
        Notice("cannot lock", QString::fromLocal8Bit(std::strerror(err)));
        return true;
    }

    // We hold the lock, so whatever socket file is there was left by a player that died.
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(kMaxConnections);
    if (!server->listen(path)) {
        // Nobody could reach us, so holding the lock would only make later starts wait for us.
        Notice("cannot listen", server->errorString());
        close(fd);
        return true;
    }
    // Set only once listening has succeeded, so lockFd_ >= 0 also tells a repeated Claim that
    // there is nothing left to do.
    lockFd_ = fd;
    server_ = server.release();
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::AcceptPending);
    return true;
}

void SingleInstance::AcceptPending() {
    while (server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        if (!socket) break;
        // Turned away before ++open_ and the destroyed hook, so the count stays balanced. open_
        // falls when a socket is destroyed, not when its frame is done.
        if (open_ >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++open_;
        // Qt's own buffer is bounded too, so a flood waits in the kernel rather than in memory.
        socket->setReadBufferSize(64 * 1024);
        connect(socket, &QObject::destroyed, this, [this] { --open_; });
        auto conn = std::make_shared<Connection>();
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        // The limit covers the connection as a whole: arriving bytes do not restart it. The timer
        // is the socket's child and dies with it.
        connect(timer, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        timer->start(readTimeoutMs_);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, conn] { ReadFrom(socket, *conn); });
        // Bytes that came before readyRead was connected might bring no further signal, so they
        // are read now.
        if (socket->bytesAvailable() > 0) ReadFrom(socket, *conn);
    }
}

void SingleInstance::ReadFrom(QLocalSocket* socket, Connection& conn) {
    if (conn.done) {
        socket->readAll();   // past the frame: not ours to keep
        return;
    }
    constexpr qsizetype kMaxFrame = kCommandListHeaderBytes + kMaxCommandListBytes;
    // Asks for no more than is left of one frame, so the buffer cannot pass kMaxFrame. Decoding
    // starts again from the first byte after each read.
    conn.buffer.append(socket->read(kMaxFrame - conn.buffer.size()));
    const auto* data = reinterpret_cast<const uint8_t*>(conn.buffer.constData());
    CommandListFrame frame = DecodeCommandList(std::span<const uint8_t>(data, static_cast<size_t>(conn.buffer.size())));
    if (frame.status == CommandListStatus::Incomplete) return;
    conn.done = true;
    conn.buffer = QByteArray();
    // No kAck goes back, so HandOff does not take a refused frame as delivered.
    if (frame.status == CommandListStatus::Refused) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->write(&kAck, 1);
    socket->flush();
    // Unlike abort, this lets a byte still waiting be written before the socket closes.
    socket->disconnectFromServer();
    QStringList paths;
    paths.reserve(static_cast<qsizetype>(frame.paths.size()));
    for (const auto& p : frame.paths) paths.push_back(FromPath(p));
    // Queued, so a slow receiver (a folder being read) runs after this sender was answered.
    QMetaObject::invokeMethod(this, [this, paths] { Q_EMIT commandListReceived(paths); }, Qt::QueuedConnection);
}

bool SingleInstance::HandOff(const QStringList& absolutePaths, int timeoutMs) {
    std::vector<std::u16string> list;
    list.reserve(static_cast<size_t>(absolutePaths.size()));
    for (const QString& p : absolutePaths) list.push_back(p.toStdU16String());
    const std::vector<uint8_t> frame = EncodeCommandList(list);
    const QString path = SocketPath();
    if (frame.empty() || path.isEmpty()) return false;

    QLocalSocket socket;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QTimer retry;
    retry.setSingleShot(true);
    bool acked = false;

    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::connected, &socket, [&] {
        socket.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
    });
    QObject::connect(&socket, &QLocalSocket::readyRead, &socket, [&] {
        char c = 0;
        if (socket.getChar(&c) && c == kAck) {
            acked = true;
            loop.quit();
        }
    });
    // Not there yet (the player is still starting) or gone: try again until the deadline.
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &socket, [&] {
        // One attempt may report several errors; the active timer keeps them to one retry, 50 ms
        // later.
        if (!acked && !retry.isActive()) retry.start(50);
    });
    QObject::connect(&retry, &QTimer::timeout, &socket, [&] {
        socket.abort();
        socket.connectToServer(path);
    });

    deadline.start(timeoutMs);
    socket.connectToServer(path);
    if (!acked) loop.exec();
    socket.abort();
    return acked;
}

}  // namespace tl
