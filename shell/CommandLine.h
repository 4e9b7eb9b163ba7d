#pragma once
// The program's command line: `cadenzo [--no-window] [--audio=alsa|null|wav:PATH[,fast]]
// [--] [FILES...]`. Relative paths are made absolute against the working directory before
// anything else; URLs stay as they are.
#include <string>
#include <vector>

namespace tl {

struct CommandLine {
    bool noWindow = false;
    bool help = false;
    std::string audio;                 // the --audio choice; empty: TUNELUME_AUDIO decides
    std::vector<std::u16string> files;
    std::string error;                 // set when the line could not be understood
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

const char* CommandLineUsage();

}  // namespace tl
