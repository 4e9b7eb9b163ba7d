#pragma once
// Drives the built liborrindec.so through its table, the way the player does: the library is
// loaded once per process with dlopen and every call goes through mapGetDecoder's table. WMA
// fixtures are encoded by ffmpeg into the process's temporary folder.
#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/Text.h"
#include "sources/other/DecoderPlugin.h"
#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

namespace tl::test {

using Clock = std::chrono::steady_clock;

inline DecoderPlugin* OrrindecTable() {
    static DecoderPlugin* table = [] () -> DecoderPlugin* {
        void* lib = dlopen(ORRINDEC_PATH, RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            ADD_FAILURE() << "dlopen: " << dlerror();
            return nullptr;
        }
        auto entry = reinterpret_cast<MapGetDecoderFunc>(dlsym(lib, DECODER_PLUGIN_ENTRY));
        if (entry == nullptr) {
            ADD_FAILURE() << "no " << DECODER_PLUGIN_ENTRY;
            return nullptr;
        }
        return entry();
    }();
    return table;
}

// A WMA file made by ffmpeg from a sine: codec wmav1 or wmav2; extra holds further ffmpeg output
// options (metadata). Made once per name in the process.
inline std::string MakeWma(const std::string& name, const std::string& codec, double seconds, int rate = 44100,
                           int channels = 2, const std::string& extra = "") {
    const std::string path = ProcessTempDir().Path(name);
    if (access(path.c_str(), F_OK) == 0) return path;
    const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=" +
                            std::to_string(rate) + ":duration=" + std::to_string(seconds) + "' -ac " +
                            std::to_string(channels) + " -c:a " + codec + " -b:a 64k " + extra + " '" + path + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
}

// The player's UTF-16 form of a file name on disk.
inline std::u16string Path16(const std::string& native) { return PathFromNative(native); }

// Calls probe until it returns true or the limit passes; true when it did.
inline bool WaitFor(const std::function<bool()>& probe, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (probe()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return probe();
}

// Calls decode the way the engine's loop does until it reports something other than "more".
// Returns that result, or 0 when the limit passed first.
inline int32_t DecodeUntilDone(DecoderPlugin* t, std::chrono::milliseconds limit) {
    PluginWaveHeader header{};
    int32_t r = 0;
    WaitFor([&] {
        header.recorded = 0;
        r = t->decode(&header);
        return r != 0;
    }, limit);
    EXPECT_EQ(header.recorded, 0u) << "the plug-in renders the sound itself";
    return r;
}

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A test with the plug-in initialised, closed and shut down around it.
class OrrindecTest : public ::testing::Test {
protected:
    void SetUp() override {
        t = OrrindecTable();
        ASSERT_NE(t, nullptr);
        t->init();
    }
    void TearDown() override {
        if (t == nullptr) return;
        t->close();
        t->shutdown();
    }
    // open with a cleared format record, as the host does.
    int32_t Open(const std::string& native, PluginFormat& format) {
        format = PluginFormat{};
        const std::u16string path = Path16(native);
        return t->open(path.c_str(), &format);
    }

    DecoderPlugin* t = nullptr;
};

}  // namespace tl::test
