// Screenshots of the "Options" sheet, one per page whatever pages the sheet has, taken from the X
// server the program runs on (scripts/options-screenshots.sh runs it under Xvfb). Each page is
// written as options-<title>.png, the title in lower case with "-" for anything but letters and
// digits ("Plug-ins" gives options-plug-ins.png).
//   options_shots OUTPUT_FOLDER [UI_SCALE]
// Uses TUNELUME_HOME and the XDG folders for its settings: run it with folders of its own.
#include <QApplication>
#include <QTabWidget>

#include "dialogs/OptionsPage.h"
#include "dialogs/OptionsSheet.h"
#include "settings/MainSettings.h"
#include "shell/window/PlayerBridge.h"
#include "tests/support/Screenshots.h"

namespace {

using tl::test::Shoot;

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
    const tl::test::ShotsArguments args = tl::test::ReadShotsArguments(argc, argv, "options_shots");
    if (args.failure) return args.failure;
    const QString& out = args.folder;
    const int scale = args.scale;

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
