#pragma once
// For the menus' tests: a window over a real bridge in a home folder of the test's own, short
// tracks, and a way to act on a modal dialog once it is open.
#include <QApplication>
#include <QTimer>
#include <functional>

namespace tl::test {

// Runs act on the first modal dialog of type T that opens (polling the event loop), once.
template <class T>
void WhenModal(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

}  // namespace tl::test
