/*
 * Turns a text setting into a device choice, then counts or builds the output device for it.
 * Parsing reports no errors: a value it can't use ends as the ALSA choice. Counting and building
 * are separate steps, so MakeAudioDevice does not check the WAV folder, and only it probes ALSA.
 * The caller owns the returned device and opens it.
 */
#include "platform/AudioDevice.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/AlsaDevice.h"
#include "platform/NullDevice.h"
#include "platform/WavFileDevice.h"

namespace tl {

AudioDeviceChoice ParseAudioDeviceChoice(const std::string& text) {
    AudioDeviceChoice c;
    if (text == "null") {
        c.kind = AudioDeviceChoice::Null;
    } else if (text.rfind("wav:", 0) == 0) {
        std::string path = text.substr(4);
        bool fast = false;
        const std::string suffix = ",fast";
        // "wav:/tmp/a.wav,fast" gives the path "/tmp/a.wav" with fast set; "wav:,fast" leaves no
        // path, so the choice stays Alsa.
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
            fast = true;
            path.resize(path.size() - suffix.size());
        }
        if (!path.empty()) {
            c.kind = AudioDeviceChoice::WavFile;
            c.wavPath = path;
            c.fast = fast;
        }
    }
    // "alsa", empty and anything unknown: the default.
    return c;
}

AudioDeviceChoice AudioDeviceChoiceFromEnv() {
    const char* env = std::getenv("TUNELUME_AUDIO");
    return ParseAudioDeviceChoice(env ? env : "");
}

int AudioDeviceCount(const AudioDeviceChoice& choice) {
    switch (choice.kind) {
    case AudioDeviceChoice::Null:
        return 1;
    case AudioDeviceChoice::WavFile: {
        // Usable when the file's folder takes new files.
        const auto slash = choice.wavPath.find_last_of('/');
        // For "/out.wav" the slash is at 0, so one character is kept and the root is checked, not
        // an empty name.
        const std::string dir = slash == std::string::npos ? "." : choice.wavPath.substr(0, slash == 0 ? 1 : slash);
        // Creating a file needs both write and search permission on its folder.
        return access(dir.c_str(), W_OK | X_OK) == 0 ? 1 : 0;
    }
    case AudioDeviceChoice::Alsa:
        // A sound card, or the Null device that stands in when ALSA has none.
        return 1;
    }
    return 0;
}

std::unique_ptr<AudioDevice> MakeAudioDevice(const AudioDeviceChoice& choice) {
    switch (choice.kind) {
    case AudioDeviceChoice::Null:
        return std::make_unique<NullDevice>();
    case AudioDeviceChoice::WavFile:
        return std::make_unique<WavFileDevice>(choice.wavPath, choice.fast);
    case AudioDeviceChoice::Alsa:
        break;
    }
    const std::string name = AlsaDevice::DefaultPcmName();
    // A busy device is still ours to wait for: the caller retries.
    if (AlsaDevice::Probe(name) != DeviceOpenResult::Error) return std::make_unique<AlsaDevice>(name);
    // exchange returns the old value, so only the first caller prints, even when threads race
    // here.
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        std::fprintf(stderr, "tunelume: no ALSA output device \"%s\"; playing silently\n", name.c_str());
    return std::make_unique<NullDevice>();
}

}  // namespace tl
