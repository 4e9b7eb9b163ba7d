#pragma once
// The pages' and small dialogs' tests: each concern is a class of its own, run one after another
// in one offscreen process, and a window over a real bridge for the commands that open them.
#include <QApplication>
#include <QByteArray>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "shell/window/MainWindow.h"
#include "shell/window/PlayerBridge.h"
#include "tests/support/TempDir.h"

namespace tl::test {

int RunButtonsPageTests(int argc, char** argv);
int RunDisplayPageTests(int argc, char** argv);
int RunSleepTimerDialogTests(int argc, char** argv);
int RunAboutDialogTests(int argc, char** argv);

template <typename T>
T* Named(QObject* in, const char* name) {
    T* found = in->findChild<T*>(QString::fromLatin1(name));
    if (!found) qWarning("no object named %s", name);
    return found;
}

// Runs act on the first popup menu that opens (polling the event loop), once.
inline void WhenPopup(std::function<void(QMenu*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            timer->stop();
            timer->deleteLater();
            act(menu);
        }
    });
    timer->start();
}

// A main window over a real player core (Null audio) in a home folder of the test's own.
struct WindowRig {
    explicit WindowRig(const char* name) : home(name) {
        qputenv("TUNELUME_HOME", QByteArray::fromStdString(home.path()));
        qputenv("TUNELUME_AUDIO", "null");
        bridge = std::make_unique<PlayerBridge>();
        bridge->LoadSettings();
        window = std::make_unique<MainWindow>(*bridge);
        window->show();
    }
    ~WindowRig() {
        window.reset();
        bridge.reset();
        qunsetenv("TUNELUME_HOME");
    }

    TempDir home;
    std::unique_ptr<PlayerBridge> bridge;
    std::unique_ptr<MainWindow> window;
};

}  // namespace tl::test
