#pragma once
// The pages' and small dialogs' tests: each concern is a class of its own, run one after another
// in one offscreen process, and a window over a real bridge for the commands that open them.
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "tests/support/WindowRig.h"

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

}  // namespace tl::test
