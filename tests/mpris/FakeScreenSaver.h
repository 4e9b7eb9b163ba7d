#pragma once
// A screen saver on the private bus that hands out cookies and remembers which are held.
#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

namespace tl::test {

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Takes the well-known name on a connection of its own.
    bool Start(QDBusConnection connection) {
        connection_ = connection;
        return connection_.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this,
                                          QDBusConnection::ExportAllSlots) &&
               connection_.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
    // Gone from the bus, and with it every request (as a screen saver that exits).
    void Stop() {
        if (!connection_.isConnected()) return;
        connection_.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        connection_.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        held.clear();
    }

    QSet<uint> held;
    int inhibits = 0;
    int releases = 0;
    QString lastApplication;

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason) {
        ++inhibits;
        lastApplication = application;
        const uint cookie = ++next_;
        held.insert(cookie);
        return cookie;
    }
    void UnInhibit(uint cookie) {
        ++releases;
        held.remove(cookie);
    }

private:
    QDBusConnection connection_{QString()};
    uint next_ = 100;
};

}  // namespace tl::test
