#pragma once
// The real audio device: an ALSA PCM ("default", or TUNELUME_ALSA_PCM) fed by a thread of its
// own. A buffer completes once ALSA has played it: frames written minus snd_pcm_delay.
//
// Threads: the operations may be called from any thread (they take the device's state lock).
// The feeder thread writes to the PCM and delivers completions, never with the state lock held;
// Reset and Close deliver the remaining completions on the caller's thread.
//
// Pausing drops what ALSA holds and rewinds to the first unplayed frame, so it works the same on
// every PCM, including one that was never started (where snd_pcm_pause would refuse).
#include <alsa/asoundlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioDevice.h"

namespace tl {

class AlsaDevice : public AudioDevice {
public:
    explicit AlsaDevice(std::string pcmName = DefaultPcmName());
    ~AlsaDevice() override { Close(); }
    AlsaDevice(const AlsaDevice&) = delete;
    AlsaDevice& operator=(const AlsaDevice&) = delete;

    // TUNELUME_ALSA_PCM when set, else "default".
    static std::string DefaultPcmName();
    // Open: the PCM opens; Busy: it exists but another program holds it; Error: no such device.
    static DeviceOpenResult Probe(const std::string& pcmName);
    // Keeps ALSA's own error printing off standard error (idempotent).
    static void SilenceAlsaErrors();

    // Stand-ins for the PCM's state and its resume call, so a suspend (which the "null" PCM never
    // goes through) can be played out in a test. Set before Open.
    struct SuspendHooks {
        std::function<snd_pcm_state_t(snd_pcm_t*)> state;
        std::function<int(snd_pcm_t*)> resume;
    };
    void SetSuspendHooksForTest(SuspendHooks hooks) { hooks_ = std::move(hooks); }

    DeviceOpenResult Open(const PcmFormat& format, Completion onDone) override;
    void Close() override;
    void Write(WaveHeader* header) override;
    void Pause() override;
    void Restart() override;
    void Reset() override;
    uint64_t PlayedFrames() override;
    void SetVolume(uint32_t volume) override { volume_ = volume; }
    uint32_t GetVolume() const override { return volume_; }

private:
    struct Entry {
        WaveHeader* header;
        uint32_t frames;
        uint64_t end;   // stream position (frames since open or reset) where it ends
    };

    void Run();
    // Each needs m_.
    uint64_t PlayedLocked();
    void Feed();
    // False while a suspended PCM is still waking up: the feeder tries again on its next round,
    // with the state lock released in between.
    bool Recover(int err);
    snd_pcm_state_t State();
    void TakeFinished(std::vector<WaveHeader*>& out);
    std::vector<WaveHeader*> DropAll();

    const std::string name_;
    PcmFormat format_;
    Completion onDone_;
    snd_pcm_uframes_t bufferFrames_ = 0;
    uint32_t periodUs_ = 10000;

    std::mutex deliverM_;   // held while completions are delivered, keeps them in order
    std::mutex m_;          // everything below, and every call on pcm_
    std::condition_variable cv_;
    snd_pcm_t* pcm_ = nullptr;
    std::deque<Entry> queue_;
    uint64_t tail_ = 0;         // end of the last queued entry
    uint64_t cursor_ = 0;       // frames handed to ALSA
    uint64_t cycleStart_ = 0;   // cursor_ when the PCM was last prepared
    uint64_t played_ = 0;
    bool paused_ = false;
    bool quit_ = false;
    bool failed_ = false;       // the PCM stopped working: buffers complete unplayed
    std::vector<uint8_t> scratch_;
    std::atomic<uint32_t> volume_{0xFFFFFFFFu};
    std::thread thread_;
    SuspendHooks hooks_;
};

}  // namespace tl
