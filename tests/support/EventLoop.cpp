/*
 * Polls a condition while running the calling thread's Qt events.
 */
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace tl::test {

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    // Tested before the clock, so a condition that already holds succeeds even with a timeout of
    // 0.
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void RunFor(int ms) {
    WaitFor([] { return false; }, ms);
}

}  // namespace tl::test
