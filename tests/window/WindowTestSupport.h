#pragma once
// Shared by the window's tests: short WAV tracks with a loud tone, and a home folder of the test's
// own so nothing reads or writes the user's settings.
#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdint>
#include <string>

#include "tests/support/Wav.h"

namespace tl::test {

// A 16-bit mono 8 kHz track of `ms` milliseconds: a 440 Hz tone at half scale, so the level
// meter has something to show.
inline void WriteToneWav(const std::string& path, int ms) {
    const int frames = 8 * ms;
    Bytes data;
    data.reserve(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double v = 16000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / 8000.0);
        PutU16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
    }
    WriteBytes(path, PcmWav(1, 8000, 16, data));
}

}  // namespace tl::test
