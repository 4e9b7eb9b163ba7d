// Screenshots of the "Options" sheet, one per page whatever pages the sheet has, taken from the X
// server the program runs on (scripts/options-screenshots.sh runs it under Xvfb). Each page is
// written as options-<title>.png, the title in lower case with "-" for anything but letters and
// digits ("Plug-ins" gives options-plug-ins.png).
//   options_shots OUTPUT_FOLDER [UI_SCALE]
// Uses TUNELUME_HOME and the XDG folders for its settings: run it with folders of its own.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "dialogs/OptionsPage.h"
#include "dialogs/OptionsSheet.h"
#include "settings/MainSettings.h"
#include "shell/window/PlayerBridge.h"

namespace {

void Settle(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

bool Shoot(QWidget& w, const QString& file) {
    Settle(300);
    const QPixmap shot = w.screen()->grabWindow(w.winId());
    if (shot.isNull() || !shot.save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

QString FileNameOf(const QString& title) {
    QString name;
    for (QChar c : title.toLower()) name += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar(u'-');
    return QStringLiteral("options-%1.png").arg(name);
}

// Settings worth looking at on every page.
void SetUp(tl::MainSettings& s) {
    s.resume = 1;
    s.playOnStart = 0;
    s.scrollTitle = 1;
    s.output.bufferMs = 750;
    s.output.prebufferPercent = 15;
    s.output.fade = 1;
    s.streamingBuffer = 64;
    s.streamingPreBuffer = 24;
    s.streamingUseProxy = 1;
    s.streamingProxy = u"proxy.example.net:3128";
    s.skinFile = u"/usr/share/tunelume/skins/Midnight/midnight.gps";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: options_shots OUTPUT_FOLDER [UI_SCALE]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int scale = argc > 2 ? std::atoi(argv[2]) : 2;
    if (!QDir().mkpath(out)) return 1;

    tl::PlayerBridge bridge;
    bridge.LoadSettings();
    tl::MainSettings& s = bridge.Settings();
    s.uiScale = scale;
    SetUp(s);

    tl::OptionsSheet sheet(bridge);
    sheet.move(0, 0);
    sheet.show();
    bool ok = true;
    for (int i = 0; i < sheet.PageCount(); ++i) {
        sheet.Tabs()->setCurrentIndex(i);
        ok = Shoot(sheet, out + "/" + FileNameOf(sheet.Tabs()->tabText(i))) && ok;
    }
    return ok ? 0 : 1;
}
