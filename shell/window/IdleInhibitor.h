#pragma once
// Keeps the desktop from blanking the screen or locking while music plays: an inhibit request to
// org.freedesktop.ScreenSaver on the session bus, held while wanted and released when playback
// pauses or stops and when the player closes.
//
// Calls are asynchronous, so a slow or hung screen saver never stalls the window; a reply that
// comes after the request stopped being wanted is released at once. No screen saver on the bus
// is no error: Retry asks again (the window does so every 10 s while playing), and a screen saver
// that restarts loses our request, so a new owner of the name is asked again.
//
// User-interface thread only.
#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusServiceWatcher;

namespace tl {

class IdleInhibitor : public QObject {
    Q_OBJECT
public:
    explicit IdleInhibitor(QDBusConnection connection, QObject* parent = nullptr);
    // Releases what is held.
    ~IdleInhibitor() override;

    // Whether the screen should stay on; a change sends the request or its release.
    void SetWanted(bool wanted);
    bool Wanted() const { return wanted_; }
    // True while the screen saver holds a request of ours.
    bool Held() const { return cookie_ != 0; }
    // Asks again when wanted and nothing is held or under way.
    void Retry();

Q_SIGNALS:
    // For tests and diagnostics: a request was granted (true) or released (false).
    void heldChanged(bool held);

private:
    void Request();
    void Release();
    void OnOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

    QDBusConnection connection_;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool wanted_ = false;
    bool pending_ = false;   // a request is on its way
    quint32 cookie_ = 0;
};

}  // namespace tl
