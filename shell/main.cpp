// The player program. With a display it opens the main window (one per user: a second start hands
// its paths to the running window and ends); with --no-window, or where there is no display to
// open one on, it runs headless.
#include <clocale>
#include <cstdlib>
#include <iostream>

#include "platform/AudioDevice.h"
#include "shell/CommandLine.h"
#include "shell/ExitSignals.h"
#include "shell/HeadlessFrontEnd.h"

#ifdef TUNELUME_WITH_WINDOW
#include <QApplication>
#include <QTimer>

#include "shell/window/MainWindow.h"
#include "shell/window/PlayerBridge.h"
#include "shell/window/SingleInstance.h"
#endif

namespace {

int RunHeadless(const tl::CommandLine& cl) {
    tl::WaveOutput::DeviceFactory factory;
    if (!cl.audio.empty()) {
        tl::AudioDeviceChoice choice = tl::ParseAudioDeviceChoice(cl.audio);
        factory = [choice] { return tl::MakeAudioDevice(choice); };
    }
    tl::InstallExitSignals();
    tl::HeadlessFrontEnd player(std::cout, std::cerr, std::move(factory));
    return player.Run(cl.files, tl::ExitRequested());
}

#ifdef TUNELUME_WITH_WINDOW

bool HaveDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

int RunWindow(int argc, char** argv, const tl::CommandLine& cl) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tunelume"));
    QApplication::setDesktopFileName(QStringLiteral("cadenzo"));
    QApplication::setQuitOnLastWindowClosed(false);
    // SIGINT and SIGTERM close the window the way its Exit command does. Taken before anything is
    // opened, so a signal during start-up is held until the window can close.
    tl::InstallExitSignals();

    QStringList paths;
    for (const std::u16string& f : cl.files) paths << QString::fromStdU16String(f);

    tl::SingleInstance instance(&app);
    if (!instance.Claim()) {
        // Another window runs: it takes the paths (or only comes forward) and this start ends.
        if (!tl::SingleInstance::HandOff(paths, 5000))
            std::cerr << "cadenzo: the running player did not answer\n";
        return 0;
    }

    tl::PlayerBridge bridge(cl.audio);
    bridge.LoadSettings();
    tl::MainWindow window(bridge);
    QObject::connect(&instance, &tl::SingleInstance::commandListReceived, &window,
                     &tl::MainWindow::ReceiveCommandList);
    QObject::connect(&window, &tl::MainWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    bridge.Start(cl.files);

    QTimer exitWatch;
    QObject::connect(&exitWatch, &QTimer::timeout, &window, [&window] {
        if (tl::ExitRequested().load(std::memory_order_relaxed)) window.close();
    });
    exitWatch.start(100);
    return app.exec();
}

#endif

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    tl::CommandLine cl = tl::ParseCommandLine(argc, argv);
    if (!cl.error.empty()) {
        std::cerr << "cadenzo: " << cl.error << "\n" << tl::CommandLineUsage();
        return 2;
    }
    if (cl.help) {
        std::cout << tl::CommandLineUsage();
        return 0;
    }
#ifdef TUNELUME_WITH_WINDOW
    if (!cl.noWindow) {
        if (HaveDisplay()) return RunWindow(argc, argv, cl);
        std::cerr << "cadenzo: no display, playing without a window\n";
    }
#endif
    return RunHeadless(cl);
}
