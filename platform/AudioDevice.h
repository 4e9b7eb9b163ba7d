#pragma once
// The wave output device: a small set of operations over a system audio back end.
//
// Threads: Open/Close/Pause/Restart/Reset/PlayedFrames are called by the engine (user-interface or
// decode thread, under WaveOutput's device lock). Write may be called from the decode thread or
// WaveOutput's output thread, also under the device lock. The completion callback runs on the
// device's own thread; it must not take the device lock (it may take WaveOutput's ring lock).
//
// Completion: a written buffer completes when it has been played (not when it was handed over),
// and buffers complete in the order they were written. Reset completes every queued buffer
// through the callback before it returns, and leaves the device paused.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/WaveHeader.h"

namespace tl {

struct PcmFormat {
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;   // 8 (unsigned) or 16 (signed little-endian)
    int BlockAlign() const { return channels * bits / 8; }
    // What every device accepts: some channels, a rate, 8 or 16 bits.
    bool IsPlayable() const { return channels > 0 && sampleRate > 0 && (bits == 8 || bits == 16); }
};

enum class DeviceOpenResult { Ok, Busy, Error };

// Set in WaveHeader::flags by a writer that pads with silence to keep the device running (the
// always-open output): WaveHeader::reserved holds the count of real bytes at the start and the
// rest is filler. A device that does not play in real time plays such a buffer by the clock and
// leaves the filler out of what it records.
constexpr uint32_t kWaveFlagPadded = 0x00010000u;

class AudioDevice {
public:
    using Completion = std::function<void(WaveHeader*)>;
    virtual ~AudioDevice() = default;

    // Opens for the format; starts running (not paused). The callback receives each finished header.
    virtual DeviceOpenResult Open(const PcmFormat& format, Completion onDone) = 0;
    virtual void Close() = 0;
    // Queues header->bytesRecorded bytes of header->data. The header stays ours until completed.
    virtual void Write(WaveHeader* header) = 0;
    virtual void Pause() = 0;
    virtual void Restart() = 0;
    virtual void Reset() = 0;
    // Frames played (heard) since Open or the last Reset.
    virtual uint64_t PlayedFrames() = 0;
    // Output volume: low word left, high word right, 0xFFFF = unity (the default).
    virtual void SetVolume(uint32_t volume) = 0;
    virtual uint32_t GetVolume() const = 0;
};

// How the program chooses its device: TUNELUME_AUDIO=alsa|null|wav:PATH[,fast], default alsa.
struct AudioDeviceChoice {
    enum Kind { Alsa, Null, WavFile } kind = Alsa;
    std::string wavPath;
    bool fast = false;
};
AudioDeviceChoice ParseAudioDeviceChoice(const std::string& text);
AudioDeviceChoice AudioDeviceChoiceFromEnv();

// Number of usable output devices for the choice: 0 when a WavFile path's folder takes no new
// files. An ALSA choice always has one: the sound card, or the Null device that stands in for it.
int AudioDeviceCount(const AudioDeviceChoice& choice);

// Makes a device for the choice. An ALSA choice whose device does not open falls back to the Null
// device with a one-line notice on standard error (once per process).
std::unique_ptr<AudioDevice> MakeAudioDevice(const AudioDeviceChoice& choice);

}  // namespace tl
