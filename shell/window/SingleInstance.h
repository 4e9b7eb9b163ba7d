#pragma once
// One player per user. The first start claims a lock file and listens on a local socket that
// only its owner can reach; a later start hands its command line (absolute paths) over that
// socket as a command-list frame and ends. The lock, not the socket file, says who runs: the
// kernel drops it when its process dies, so a socket left by a crash is simply replaced.
//
// Where: $XDG_RUNTIME_DIR/tunelume/, or <config folder>/instance/ when TUNELUME_HOME is set
// (tests, portable use) or there is no runtime folder; the folder is made 0700 and must be ours.
// Inside it: "Tunelume Player" (the socket) and "Tunelume Player.lock".
//
// User-interface thread only. A sender is a stranger until its frame reads well: every
// connection has a bounded buffer and a time limit, and a bad frame drops it.
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace tl {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // True: no other player runs; this one now listens (when the folder or the socket cannot be
    // made, it runs on alone, with a notice on standard error, and IsListening() is false).
    // False: another player holds the lock; hand the command line to it with HandOff.
    bool Claim();
    bool IsListening() const;

    // Sends the paths (empty: only bring the window forward) to the running player and waits up
    // to timeoutMs for its receipt, also while it is still starting and not yet listening.
    // Needs a QCoreApplication (it runs a local event loop, so a player in this very thread is
    // served too). False when nobody took the list or it is too large to send.
    static bool HandOff(const QStringList& absolutePaths, int timeoutMs);

    // Where the socket lives (its folder may not exist yet).
    static QString SocketPath();

    // Limits on a connection: what it may send beyond one frame, and how long it may take.
    static constexpr int kReadTimeoutMs = 5000;
    static constexpr int kMaxConnections = 8;
    // Tests shorten the time a silent sender is given.
    void SetReadTimeout(int ms) { readTimeoutMs_ = ms; }

Q_SIGNALS:
    // A second start handed over its paths; empty: it had none, only raise the window.
    void commandListReceived(QStringList paths);

private:
    struct Connection;
    void AcceptPending();
    void ReadFrom(QLocalSocket* socket, Connection& conn);

    QLocalServer* server_ = nullptr;   // child of this object
    int lockFd_ = -1;                  // held while we are the running player
    int open_ = 0;                     // connections being read
    int readTimeoutMs_ = kReadTimeoutMs;
};

}  // namespace tl
