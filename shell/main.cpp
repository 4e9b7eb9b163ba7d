// The player program. Without a window it runs headless (the only face until the window joins):
// with --no-window, or when there is no display to open one on.
#include <clocale>
#include <cstdlib>
#include <iostream>

#include "platform/AudioDevice.h"
#include "shell/CommandLine.h"
#include "shell/ExitSignals.h"
#include "shell/HeadlessFrontEnd.h"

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
    return RunHeadless(cl);
}
