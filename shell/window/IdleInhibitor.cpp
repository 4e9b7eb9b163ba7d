#include "shell/window/IdleInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace tl {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

QDBusMessage Call(const QString& method) { return QDBusMessage::createMethodCall(kService, kPath, kInterface, method); }

}  // namespace

IdleInhibitor::IdleInhibitor(QDBusConnection connection, QObject* parent)
    : QObject(parent), connection_(std::move(connection)) {
    if (!connection_.isConnected()) return;
    watcher_ = new QDBusServiceWatcher(kService, connection_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &IdleInhibitor::OnOwnerChanged);
}

IdleInhibitor::~IdleInhibitor() {
    wanted_ = false;
    Release();
}

void IdleInhibitor::SetWanted(bool wanted) {
    if (wanted == wanted_) return;
    wanted_ = wanted;
    if (wanted_) Request();
    else Release();
}

void IdleInhibitor::Retry() {
    if (wanted_ && !Held()) Request();
}

void IdleInhibitor::Request() {
    if (pending_ || Held() || !connection_.isConnected()) return;
    QDBusMessage call = Call(QStringLiteral("Inhibit"));
    call << QStringLiteral("Tunelume") << QStringLiteral("Playing music");
    pending_ = true;
    auto* w = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        pending_ = false;
        QDBusPendingReply<quint32> reply = *w;
        if (reply.isError()) return;
        cookie_ = reply.value();
        // A cookie of 0 cannot be told from "none held"; no screen saver hands one out.
        if (cookie_ == 0) return;
        Q_EMIT heldChanged(true);
        // Playback paused or stopped while the request was on its way.
        if (!wanted_) Release();
    });
}

void IdleInhibitor::Release() {
    if (!Held()) return;
    QDBusMessage call = Call(QStringLiteral("UnInhibit"));
    call << cookie_;
    cookie_ = 0;
    // Nothing to wait for: the release either arrives or the screen saver is gone with our request.
    connection_.send(call);
    Q_EMIT heldChanged(false);
}

void IdleInhibitor::OnOwnerChanged(const QString&, const QString&, const QString& newOwner) {
    // The screen saver went away or restarted: whatever it held of ours is gone.
    if (cookie_ != 0) {
        cookie_ = 0;
        Q_EMIT heldChanged(false);
    }
    if (!newOwner.isEmpty()) Retry();
}

}  // namespace tl
