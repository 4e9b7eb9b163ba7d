/*
 * Reads the screenshot programs' arguments and saves pictures of widgets. A caller checks
 * `failure` first, then calls Shoot for each widget; Shoot runs the event loop through Settle
 * before it grabs the screen.
 */
#include "tests/support/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace tl::test {
namespace {

// Alternates events and sleep: 300 ms gives 30 rounds of at least 10 ms each, and less than 10 ms
// gives none.
void Settle(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

}  // namespace

ShotsArguments ReadShotsArguments(int argc, char** argv, const char* program) {
    ShotsArguments args;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [UI_SCALE]\n", program);
        args.failure = 2;
        return args;
    }
    args.folder = QString::fromLocal8Bit(argv[1]);
    if (argc > 2) args.scale = std::atoi(argv[2]);
    if (!QDir().mkpath(args.folder)) {
        std::fprintf(stderr, "could not make %s\n", argv[1]);
        args.failure = 1;
    }
    return args;
}

bool Shoot(QWidget& widget, const QString& file) {
    Settle(300);
    // Grabbed from the screen rather than rendered by the widget, so it must already be shown.
    const QPixmap shot = widget.screen()->grabWindow(widget.winId());
    if (shot.isNull() || !shot.save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

}  // namespace tl::test
