/*
 * Turns argv into a CommandLine in one pass: options set fields, and other non-empty arguments are
 * kept in order as files or URLs. The first bad option or audio choice ends the pass with error
 * set, leaving what was gathered before it in the result.
 */
#include "shell/CommandLine.h"

#include <string_view>

#include "platform/AudioDevice.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "playlist/Playlist.h"

namespace tl {

namespace {

// The device parser falls back to ALSA for what it does not know; on the command line that is
// an error instead.
bool ValidAudioChoice(const std::string& choice) {
    // Getting Alsa back for any word but "alsa" therefore means the parser did not know it.
    return choice == "alsa" || ParseAudioDeviceChoice(choice).kind != AudioDeviceChoice::Alsa;
}

}  // namespace

const char* CommandLineUsage() {
    return "usage: cadenzo [--no-window] [--audio=alsa|null|wav:PATH[,fast]] [--] [FILES...]\n";
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine out;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--no-window") {
            out.noWindow = true;
        } else if (options && (arg == "--help" || arg == "-h")) {
            out.help = true;
        } else if (options && arg.rfind("--audio=", 0) == 0) {
            // "--audio=" is 8 characters, so "--audio=null" leaves "null"; a repeated option
            // replaces the earlier choice.
            out.audio = std::string(arg.substr(8));
            if (!ValidAudioChoice(out.audio)) {
                out.error = "unknown audio device \"" + out.audio + "\"";
                return out;
            }
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to land here and is taken as a file name.
            out.error = "unknown option \"" + std::string(arg) + "\"";
            return out;
        } else if (!arg.empty()) {
            std::u16string path = PathFromNative(arg);
            out.files.push_back(Playlist::IsUrl(path) ? path : AbsoluteFromCwd(path));
        }
    }
    return out;
}

}  // namespace tl
