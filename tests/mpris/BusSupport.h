#pragma once
// A private session bus for a test (a dbus-daemon of its own, stopped at the end), calls that
// wait by running the event loop (the service answering them lives on the same thread), and a
// recorder of the signals a client hears.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <vector>

#include "tests/support/EventLoop.h"

namespace tl::test {

class PrivateBus {
public:
    PrivateBus() {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                              QStringLiteral("--print-address=1")});
        daemon_.start();
        if (!daemon_.waitForStarted(10000)) return;
        QElapsedTimer t;
        t.start();
        while (!daemon_.canReadLine() && t.elapsed() < 10000) daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Up() const { return !address_.isEmpty(); }
    const QString& Address() const { return address_; }
    // A new connection of its own (each name is one connection).
    QDBusConnection Connect(const QString& name) const { return QDBusConnection::connectToBus(address_, name); }

private:
    QProcess daemon_;
    QString address_;
};

// A call that the event loop carries to its answer.
inline QDBusMessage CallAndWait(QDBusConnection& c, const QDBusMessage& call, int timeoutMs = 10000) {
    QDBusPendingCall pending = c.asyncCall(call, timeoutMs);
    WaitFor([&] { return pending.isFinished(); }, timeoutMs + 1000);
    return pending.reply();
}

// Every message of one signal a connection hears.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QDBusMessage> heard;

public Q_SLOTS:
    void Hear(const QDBusMessage& m) { heard.push_back(m); }
};

}  // namespace tl::test
