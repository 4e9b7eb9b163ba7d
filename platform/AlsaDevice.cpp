/*
 * Plays queued WaveHeader blocks through an ALSA PCM and hands each back through a callback once
 * its last frame has been played. The thread started by Open alternates Feed, which writes without
 * blocking, and TakeFinished; the control methods change the queue and flags under m_. Positions
 * are frame counts: tail_ is the end of the queued audio, cursor_ the end of what was written,
 * cycleStart_ the cursor when the PCM was last prepared, and played_ the highest position heard.
 * deliverM_ is taken before m_ and held during callbacks, which run without m_.
 */
#include "platform/AlsaDevice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>

#include "platform/SoftVolume.h"

namespace tl {

namespace {

void QuietHandler(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void AlsaDevice::SilenceAlsaErrors() {
    static std::once_flag once;
    // The handler belongs to the whole ALSA library, not to one PCM, so setting it once is enough
    // for Probe and every device.
    std::call_once(once, [] { snd_lib_error_set_handler(&QuietHandler); });
}

std::string AlsaDevice::DefaultPcmName() {
    const char* env = std::getenv("TUNELUME_ALSA_PCM");
    return env && *env ? env : "default";
}

DeviceOpenResult AlsaDevice::Probe(const std::string& pcmName) {
    SilenceAlsaErrors();
    snd_pcm_t* pcm = nullptr;
    // Non-blocking, so a PCM in use answers -EBUSY at once instead of making the caller wait for
    // it.
    const int err = snd_pcm_open(&pcm, pcmName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err == -EBUSY) return DeviceOpenResult::Busy;
    if (err < 0) return DeviceOpenResult::Error;
    snd_pcm_close(pcm);
    return DeviceOpenResult::Ok;
}

AlsaDevice::AlsaDevice(std::string pcmName) : name_(std::move(pcmName)) { SilenceAlsaErrors(); }

DeviceOpenResult AlsaDevice::Open(const PcmFormat& format, Completion onDone) {
    // A reopen first joins the old thread and returns its queued headers through the old callback,
    // before onDone_ is replaced below.
    Close();
    if (!format.IsPlayable()) return DeviceOpenResult::Error;
    snd_pcm_t* pcm = nullptr;
    int err = snd_pcm_open(&pcm, name_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err == -EBUSY) return DeviceOpenResult::Busy;
    if (err < 0) return DeviceOpenResult::Error;

    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    unsigned int rate = static_cast<unsigned int>(format.sampleRate);
    unsigned int bufferUs = 200000, periodUs = 25000;
    // The chain stops at the first refusal. set_rate_near may settle on another rate, so the last
    // test matters: 44100 asked and 48000 granted is an error, as the track would play too fast.
    bool ok = snd_pcm_hw_params_any(pcm, hw) >= 0 &&
              snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
              snd_pcm_hw_params_set_format(pcm, hw, format.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE) >= 0 &&
              snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned int>(format.channels)) >= 0 &&
              snd_pcm_hw_params_set_rate_resample(pcm, hw, 1) >= 0 &&
              snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) >= 0 &&
              rate == static_cast<unsigned int>(format.sampleRate);
    if (ok) {
        // Sizes are wishes; the PCM may round them.
        snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferUs, nullptr);
        snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodUs, nullptr);
        ok = snd_pcm_hw_params(pcm, hw) >= 0;
    }
    snd_pcm_uframes_t bufferFrames = 0;
    if (ok) ok = snd_pcm_hw_params_get_buffer_size(hw, &bufferFrames) >= 0;
    if (ok) {
        unsigned int p = 0;
        if (snd_pcm_hw_params_get_period_time(hw, &p, nullptr) >= 0 && p > 0) periodUs = p;
        snd_pcm_sw_params_t* sw = nullptr;
        snd_pcm_sw_params_alloca(&sw);
        // We start the PCM ourselves (a short track may never fill the buffer).
        if (snd_pcm_sw_params_current(pcm, sw) >= 0) {
            // ALSA by itself then starts only on a full buffer; Feed starts it sooner when
            // everything queued has been written.
            snd_pcm_sw_params_set_start_threshold(pcm, sw, bufferFrames);
            snd_pcm_sw_params(pcm, sw);
        }
        ok = snd_pcm_prepare(pcm) >= 0;
    }
    if (!ok) {
        snd_pcm_close(pcm);
        return DeviceOpenResult::Error;
    }

    std::lock_guard<std::mutex> g(m_);
    pcm_ = pcm;
    format_ = format;
    onDone_ = std::move(onDone);
    bufferFrames_ = bufferFrames;
    // Run sleeps for half of this, so the lower bound keeps it from spinning on a PCM that reports
    // a tiny period.
    periodUs_ = std::clamp(periodUs, 1000u, 50000u);
    queue_.clear();
    tail_ = cursor_ = cycleStart_ = played_ = 0;
    paused_ = false;
    quit_ = false;
    failed_ = false;
    try {
        // Run can't get past its first lock of m_ until Open returns, so it sees all the fields
        // set.
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
        return DeviceOpenResult::Error;
    }
    return DeviceOpenResult::Ok;
}

// The order matters: the thread must have ended before the PCM is closed, and Reset needs pcm_
// still set to return the remaining headers. The callback must not call Close or Reset, since its
// thread holds deliverM_ and Close would join itself.
void AlsaDevice::Close() {
    {
        std::lock_guard<std::mutex> g(m_);
        if (!pcm_) return;
        quit_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    Reset();
    std::lock_guard<std::mutex> g(m_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
}

void AlsaDevice::Write(WaveHeader* header) {
    if (!header) return;
    {
        std::lock_guard<std::mutex> g(m_);
        if (!pcm_) return;
        // With 4 bytes a frame, 4096 bytes are 1024 frames; if tail_ was 1024, the entry ends at
        // 2048. Only the pointer is queued, so the header and its data must live until the
        // callback returns it.
        const uint32_t frames = header->bytesRecorded / static_cast<uint32_t>(format_.BlockAlign());
        tail_ += frames;
        queue_.push_back({header, frames, tail_});
    }
    cv_.notify_all();
}

void AlsaDevice::Pause() {
    std::lock_guard<std::mutex> g(m_);
    if (!pcm_ || paused_) return;
    // Read before the drop, which discards the delay this is worked out from. With cursor_ at 8192
    // and 3000 frames unheard, played is 5192, and Feed writes again from there. The entry holding
    // that frame is still queued, because TakeFinished removes only entries wholly played.
    const uint64_t played = PlayedLocked();
    paused_ = true;
    // Whatever ALSA still holds is thrown away and written again after Restart.
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
    cursor_ = cycleStart_ = played;
}

void AlsaDevice::Restart() {
    {
        std::lock_guard<std::mutex> g(m_);
        if (!pcm_) return;
        paused_ = false;
    }
    cv_.notify_all();
}

// Needs m_ held. The headers are returned rather than delivered here, so that Reset can call back
// after releasing m_. The device is left paused at position zero, and later writes stay silent
// until Restart.
std::vector<WaveHeader*> AlsaDevice::DropAll() {
    std::vector<WaveHeader*> out;
    for (const Entry& e : queue_) out.push_back(e.header);
    queue_.clear();
    if (pcm_) {
        snd_pcm_drop(pcm_);
        snd_pcm_prepare(pcm_);
    }
    tail_ = cursor_ = cycleStart_ = played_ = 0;
    paused_ = true;
    return out;
}

void AlsaDevice::Reset() {
    // Waits for a delivery under way in Run, so headers come back in queue order and none is still
    // being delivered by Run when Reset returns.
    std::lock_guard<std::mutex> order(deliverM_);
    std::vector<WaveHeader*> done;
    {
        std::lock_guard<std::mutex> g(m_);
        if (!pcm_) return;
        done = DropAll();
    }
    for (WaveHeader* h : done) onDone_(h);
}

uint64_t AlsaDevice::PlayedFrames() {
    std::lock_guard<std::mutex> g(m_);
    return pcm_ ? PlayedLocked() : 0;
}

// Needs m_ held. Position is the cursor less what ALSA still holds: cursor_ 10000 with a delay of
// 1500 gives 8500.
uint64_t AlsaDevice::PlayedLocked() {
    const uint64_t written = cursor_ - cycleStart_;
    snd_pcm_sframes_t delay = 0;
    switch (State()) {
    case SND_PCM_STATE_RUNNING:
    case SND_PCM_STATE_DRAINING:
        if (snd_pcm_delay(pcm_, &delay) < 0) delay = 0;
        break;
    case SND_PCM_STATE_PREPARED:
        delay = static_cast<snd_pcm_sframes_t>(written);   // not started: nothing heard yet
        break;
    default:
        delay = 0;   // ran dry or stopped: everything written has gone out
        break;
    }
    if (failed_) delay = 0;
    // A delay longer than what was written since the last prepare is cut to that amount, so the
    // position can't fall before cycleStart_; the maximum below keeps it from ever stepping back
    // between resets.
    const uint64_t d = std::min<uint64_t>(static_cast<uint64_t>(std::max<snd_pcm_sframes_t>(delay, 0)), written);
    played_ = std::max(played_, cursor_ - d);
    return played_;
}

snd_pcm_state_t AlsaDevice::State() { return hooks_.state ? hooks_.state(pcm_) : snd_pcm_state(pcm_); }

// False means the sound card is still waking: the caller gives up this pass and Run tries again
// after its short wait. True means carry on, but check failed_ first.
bool AlsaDevice::Recover(int err) {
    if (err == -EAGAIN) return true;
    if (err == -ESTRPIPE) {
        // Never waited for here: the state lock is held, and Close, Pause and the position
        // must not wait for a sound card that takes its time to wake.
        const int r = hooks_.resume ? hooks_.resume(pcm_) : snd_pcm_resume(pcm_);
        if (r == -EAGAIN) return false;
    }
    // An underrun (or a resume that needs it): all that was written has been played.
    played_ = std::max(played_, cursor_);
    // Nothing written since this prepare, so PlayedLocked counts no old frames as unheard and Feed
    // won't start an empty PCM.
    cycleStart_ = cursor_;
    if (snd_pcm_prepare(pcm_) < 0) failed_ = true;
    return true;
}

void AlsaDevice::Feed() {
    const snd_pcm_state_t state = State();
    if (state == SND_PCM_STATE_XRUN || state == SND_PCM_STATE_SUSPENDED) {
        if (!Recover(state == SND_PCM_STATE_XRUN ? -EPIPE : -ESTRPIPE)) return;
    }
    if (state == SND_PCM_STATE_DISCONNECTED) failed_ = true;
    if (failed_) {
        // A device that went away: hand everything back so the player does not wait forever.
        cursor_ = tail_;
        cycleStart_ = cursor_;
        played_ = tail_;
        return;
    }
    if (paused_) return;
    const uint32_t blockAlign = static_cast<uint32_t>(format_.BlockAlign());
    // The count bounds one pass, because m_ is held throughout and repeated recoveries could
    // otherwise keep the loop going.
    for (int guard = 0; cursor_ < tail_ && guard < 64; ++guard) {
        snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
        if (avail < 0) {
            if (!Recover(static_cast<int>(avail))) return;
            if (failed_) return;
            continue;
        }
        if (avail == 0) break;
        // The entry holding the cursor.
        const Entry* e = nullptr;
        // An entry covers frames from end - frames up to, but not including, end. With ends at
        // 1024 and 2048, a cursor of 1024 picks the second.
        for (const Entry& x : queue_) {
            if (x.end > cursor_) { e = &x; break; }
        }
        if (!e) break;
        const uint64_t start = e->end - e->frames;
        const uint32_t offset = static_cast<uint32_t>(cursor_ - start);
        // With the cursor at 1500 in the entry from 1024 to 2048, offset is 476 and at most 548
        // frames are left, or fewer if ALSA has less room.
        const uint32_t frames = static_cast<uint32_t>(std::min<uint64_t>(e->end - cursor_, static_cast<uint64_t>(avail)));
        const uint8_t* src = e->header->data + static_cast<size_t>(offset) * blockAlign;
        // Read once, so the test and the scaling use the same value. Scaling goes into scratch_,
        // because after a pause the same source frames may be written again.
        const uint32_t volume = volume_;
        if (volume != 0xFFFFFFFFu) {
            scratch_.resize(static_cast<size_t>(frames) * blockAlign);
            ApplyVolume(src, scratch_.data(), frames * blockAlign, format_.channels, format_.bits, volume);
            src = scratch_.data();
        }
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, src, frames);
        if (n < 0) {
            if (n == -EAGAIN) break;
            if (!Recover(static_cast<int>(n))) return;
            if (failed_) return;
            continue;
        }
        // ALSA may take fewer frames than offered; the next round goes on from the first one not
        // taken.
        cursor_ += static_cast<uint64_t>(n);
    }
    // Start once the PCM is full or everything queued is in it.
    if (State() == SND_PCM_STATE_PREPARED && cursor_ > cycleStart_) {
        const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
        if (cursor_ == tail_ || avail <= 0) {
            const int err = snd_pcm_start(pcm_);
            if (err < 0) Recover(err);
        }
    }
}

void AlsaDevice::TakeFinished(std::vector<WaveHeader*>& out) {
    const uint64_t played = PlayedLocked();
    // Ends never decrease along the queue, so the first unfinished entry stops the search: with
    // ends 1024 and 2048 and 1500 played, only the first goes back.
    while (!queue_.empty() && queue_.front().end <= played) {
        out.push_back(queue_.front().header);
        queue_.pop_front();
    }
}

void AlsaDevice::Run() {
    for (;;) {
        {
            // Released before the waits below, or Reset would be held up for as long as the thread
            // sleeps.
            std::lock_guard<std::mutex> order(deliverM_);
            std::vector<WaveHeader*> done;
            {
                std::lock_guard<std::mutex> g(m_);
                if (quit_) return;
                Feed();
                TakeFinished(done);
            }
            for (WaveHeader* h : done) onDone_(h);
        }
        std::unique_lock<std::mutex> g(m_);
        if (quit_) return;
        if (queue_.empty() || paused_) {
            // Write, Restart and Close each notify, and each can make this condition true.
            cv_.wait(g, [this] { return quit_ || (!queue_.empty() && !paused_); });
        } else {
            // Playing: look again within a fraction of a period.
            const auto wait = std::chrono::microseconds(std::min<uint32_t>(periodUs_ / 2, 10000));
            // Only quitting cuts this wait short. A period of 25000 gives 12500, capped at 10000
            // microseconds, so finished headers return soon after they are played.
            cv_.wait_for(g, wait, [this] { return quit_; });
        }
    }
}

}  // namespace tl
