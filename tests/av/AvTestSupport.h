#pragma once
// What the plug-in's tests share: the files make-av-fixtures.sh made at build time (with
// ffmpeg's own decode of each as the reference), the built plug-in loaded as the player loads
// it, and decoding a whole file through its table.
#include <cstdint>
#include <string>
#include <vector>

#include "sources/other/DecoderPlugin.h"

namespace tl::test {

// The folder holding the files (the test fails at once when they are missing).
const std::string& AvFixtureDir();
std::string AvFixture(const std::string& name);
// ffmpeg's decode of a fixture: interleaved 16-bit samples.
std::vector<int16_t> AvReference(const std::string& name);

// The built libtunelume-av.so, loaded once and initialised, as the player does.
const DecoderPlugin& AvTable();

std::u16string Wide(const std::string& ascii);

struct Decoded {
    PluginFormat format{};
    bool opened = false;
    int last = 0;      // the last decode result (1 end, -1 error)
    int calls = 0;
    std::vector<int16_t> samples;
};
// Opens the file and decodes until decode returns nonzero or maxCalls calls were made.
Decoded DecodeFile(const std::u16string& path, uint32_t bufferBytes = 16384, int maxCalls = 100000);
// Decodes `frames` sample frames (fewer at the end) of the open file.
std::vector<int16_t> DecodeFrames(int channels, size_t frames, uint32_t bufferBytes = 16384);

// The largest difference between two runs of samples over their common length.
int MaxDifference(const std::vector<int16_t>& a, size_t aFrom, const std::vector<int16_t>& b, size_t bFrom,
                  size_t count);

}  // namespace tl::test
