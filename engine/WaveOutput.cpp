// The ring of output buffers and normal mode: ring buffers go to the device themselves and come
// back through its completion callback, which takes only the ring lock. GetFreeBuffer waits
// holding no lock. Lock order everywhere: device lock, then ring lock.
#include "engine/WaveOutput.h"

#include <algorithm>
#include <new>

#include "engine/WaveOutputImpl.h"
#include "platform/Tick.h"

namespace tl {

namespace {

// Opens an audio device, cuts one block of memory into equal ring buffers and follows each buffer
// from the decode thread to playback and back. GetFreeBuffer lends the slot at nextIndex; Queue
// fades it in, counts it and moves the index on, then writes it to the device or leaves it for the
// output thread. Each returned buffer lowers the count, and BufferReturned decides when the decode
// thread may go on. Open, Reset and Close share RestartRing, which puts the counters back to an
// empty ring.
constexpr int kOpenAttempts = 10;
constexpr uint32_t kBusyRetryMs = 100;

}  // namespace

WaveOutput::WaveOutput(DeviceFactory factory) : impl_(std::make_unique<Impl>(std::move(factory))) {}

WaveOutput::~WaveOutput() { Close(); }

bool WaveOutput::SetParams(int bufferMs, bool alwaysOpen, bool fade) {
    LockGuard d(impl_->deviceLock);
    if (impl_->device || bufferMs < 10) return false;
    impl_->bufferMs = bufferMs;
    impl_->alwaysOpen = alwaysOpen;
    impl_->fadeOn = fade;
    return true;
}

void WaveOutput::GetParams(int& bufferMs, bool& alwaysOpen, bool& fade) const {
    LockGuard d(impl_->deviceLock);
    bufferMs = impl_->bufferMs;
    alwaysOpen = impl_->alwaysOpen;
    fade = impl_->fadeOn;
}

bool WaveOutput::IsOpen() const {
    LockGuard d(impl_->deviceLock);
    return impl_->device != nullptr;
}

// Asking for the format already open succeeds without touching queued audio; another format closes
// the old device first. A failure after that leaves the output closed.
bool WaveOutput::Open(int channels, int sampleRate, int bits) {
    Impl& m = *impl_;
    if (channels < 1 || channels > 8 || sampleRate < 1 || sampleRate > 768000 || (bits != 8 && bits != 16))
        return false;
    // Without a factory the program's own choice of device decides whether there is one at all.
    if (!m.factory && AudioDeviceCount(AudioDeviceChoiceFromEnv()) == 0) {
        Close();
        return false;
    }
    {
        LockGuard d(m.deviceLock);
        if (m.device && m.format.channels == channels && m.format.sampleRate == sampleRate && m.format.bits == bits)
            return true;
    }
    // Close joins the output thread, which takes the device lock: never call it holding that lock.
    Close();

    LockGuard d(m.deviceLock);
    PcmFormat fmt{channels, sampleRate, bits};
    const uint32_t bufferSize = BufferSizeFor(channels, sampleRate, bits);
    const int count = RingCountFor(channels, sampleRate, bits, m.bufferMs);

    std::unique_ptr<AudioDevice> dev = m.factory ? m.factory() : MakeAudioDevice(AudioDeviceChoiceFromEnv());
    if (!dev) return false;
    AudioDevice::Completion done;
    // The callback holds a plain pointer to Impl, so the device must be closed before Impl goes;
    // the destructor's Close sees to that.
    if (m.alwaysOpen)
        done = [impl = impl_.get()](WaveHeader* h) { impl->OnDeviceBufferDone(h); };
    else
        done = [impl = impl_.get()](WaveHeader* h) { impl->OnRingBufferDone(h); };
    m.format = fmt;   // completions read it; none can arrive before the device opens
    DeviceOpenResult r = DeviceOpenResult::Error;
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        r = dev->Open(fmt, done);
        if (r != DeviceOpenResult::Busy) break;
        // There is no sleep after the last try, so a device that stays busy costs nine waits,
        // about 900 ms, with the device lock held.
        if (attempt < kOpenAttempts) SleepMs(kBusyRetryMs);
    }
    if (r != DeviceOpenResult::Ok) {
        m.format = PcmFormat{};
        return false;
    }
    dev->SetVolume(m.volume);
    m.device = std::move(dev);
    m.paused = false;

    bool built = false;
    {
        LockGuard rl(m.ringLock);
        try {
            m.ring.assign(static_cast<size_t>(count), WaveHeader{});
            m.ringMemory.assign(static_cast<size_t>(count) * bufferSize, 0);
            for (int i = 0; i < count; ++i) {
                WaveHeader& h = m.ring[static_cast<size_t>(i)];
                // Slots lie end to end: with 16384-byte buffers, slot 3 starts at byte 49152.
                h.data = m.ringMemory.data() + static_cast<size_t>(i) * bufferSize;
                h.bufferLength = bufferSize;
                // In always-open mode user is the offset up to which the output thread has copied
                // the buffer, so it must start at 0.
                h.user = m.alwaysOpen ? 0 : reinterpret_cast<uintptr_t>(this);
            }
            m.ringCount = count;
            m.bufferSize = bufferSize;
            m.RestartRing();
            built = true;
        } catch (const std::bad_alloc&) {
            m.ring.clear();
            m.ringMemory.clear();
        }
    }
    format_ = fmt;
    // The new thread may start at once, but it cannot refill anything until Open lets go of the
    // device lock.
    if (!built || (m.alwaysOpen && !m.StartThread())) {
        d.Release();
        Close();
        return false;
    }
    m.levelLeft = 0;
    m.levelRight = 0;
    if (m.fadeOn) m.ArmFade();
    return true;
}

void WaveOutput::Close() {
    Impl& m = *impl_;
    {
        LockGuard rl(m.ringLock);
        // Set first, so that a decode thread woken by the Reset below gets no buffer from a ring
        // about to be freed.
        m.closing = true;
    }
    m.StopThread();
    Reset();
    LockGuard d(m.deviceLock);
    if (m.device) {
        if (m.alwaysOpen) {
            m.paused = true;
            // Reset above leaves an always-open device running, so the buffers it still holds are
            // called back here, before their memory is cleared.
            m.device->Reset();
        }
        m.device->Close();
        m.device.reset();
    }
    // StartThread refuses to run while this memory is non-empty, so a later always-open Open
    // depends on clearing it.
    m.deviceMemory.clear();
    m.deviceMemory.shrink_to_fit();
    m.deviceHeaders.fill(WaveHeader{});
    m.deviceBufferSize = 0;
    {
        LockGuard rl(m.ringLock);
        m.ring.clear();
        m.ringMemory.clear();
        m.ringMemory.shrink_to_fit();
        // Wakes a decode thread still waiting for a buffer: it finds no ring and gets none.
        m.RestartRing();
        m.closing = false;
    }
    m.format = PcmFormat{};
    format_ = PcmFormat{};
}

void WaveOutput::Reset() {
    Impl& m = *impl_;
    LockGuard d(m.deviceLock);
    if (!m.device) return;
    if (!m.alwaysOpen) {
        m.device->Pause();
        m.device->Reset();   // every queued buffer comes back through the callback
        {
            // Taken only after the device reset, because the completions that reset causes need
            // the ring lock themselves.
            LockGuard rl(m.ringLock);
            m.RestartRing();
        }
        m.device->Pause();
    } else {
        LockGuard rl(m.ringLock);
        m.RestartRing();
        m.paused = true;
        // What the device still holds is from before the reset: it plays, but counts nothing.
        m.samplesPlayed = 0;
        // The out flag stays set: when such a buffer completes it adds 0 frames to samplesPlayed,
        // in step with samplesWritten restarting at 0.
        for (Impl::DeviceSpan& s : m.spans) s.frames = 0;
        // Forgets how far a half-copied buffer had got, so its next use is read from the first
        // byte.
        for (WaveHeader& h : m.ring) h.user = 0;
    }
    m.levelLeft = 0;
    m.levelRight = 0;
    if (m.fadeOn) m.ArmFade();
}

// The slot is only lent: until Queue moves nextIndex on, another call returns the same one, so a
// single thread should do the filling. Null means the output is closed or closing.
WaveHeader* WaveOutput::GetFreeBuffer() {
    Impl& m = *impl_;
    for (;;) {
        m.freeEvent.Wait();
        LockGuard rl(m.ringLock);
        if (m.ring.empty() || m.closing) return nullptr;
        if (m.queued < m.ringCount && !m.refillHeld) return &m.ring[static_cast<size_t>(m.nextIndex)];
        // Signalled while full or held (see refillHeld): wait for a real completion.
        m.freeEvent.Reset();
    }
}

void WaveOutput::Queue(WaveHeader* header) {
    Impl& m = *impl_;
    if (!header) return;
    if (header->bytesRecorded == 0) {
        // Given back unplayed: the same buffer is handed out next time.
        LockGuard rl(m.ringLock);
        m.freeEvent.Set();
        return;
    }
    LockGuard d(m.deviceLock);
    if (!m.device) return;
    // A slot holds bufferSize bytes; a larger count would run on into the next slot's memory.
    const uint32_t n = std::min(header->bytesRecorded, m.bufferSize);
    header->bytesRecorded = n;
    // Fading changes the samples in place, so it must come before the buffer is counted or
    // written, while nobody else reads it.
    m.ApplyFade(header->data, n);
    {
        LockGuard rl(m.ringLock);
        // Counted before the device sees it, so a quick completion never finds the count at 0.
        if (++m.queued >= m.ringCount) {
            m.freeEvent.Reset();
            m.refillHeld = true;
        }
        m.nextIndex = (m.nextIndex + 1) % m.ringCount;
        // Counts frames, not single samples: 16384 bytes of 16-bit stereo add 4096.
        m.samplesWritten += n / static_cast<uint32_t>(m.format.BlockAlign());
        if (m.alwaysOpen) header->user = 0;
    }
    if (!m.alwaysOpen) m.device->Write(header);
}

void WaveOutput::Pause() {
    Impl& m = *impl_;
    LockGuard d(m.deviceLock);
    if (!m.device) return;
    // The output thread then writes silence, but ring data already copied into device buffers
    // still plays out.
    if (m.alwaysOpen)
        m.paused = true;
    else
        m.device->Pause();
}

void WaveOutput::Resume() {
    Impl& m = *impl_;
    LockGuard d(m.deviceLock);
    if (!m.device) return;
    if (m.alwaysOpen)
        m.paused = false;
    else
        m.device->Restart();
}

void WaveOutput::CancelFade() {
    LockGuard d(impl_->deviceLock);
    // Buffers already queued keep the fade they were given; only later ones go out at full level.
    impl_->fadeRemaining = 0;
}

uint64_t WaveOutput::PlayedSamples() {
    Impl& m = *impl_;
    LockGuard d(m.deviceLock);
    if (!m.device) return 0;
    if (!m.alwaysOpen) return m.device->PlayedFrames();
    const uint64_t devicePlayed = m.device->PlayedFrames();
    LockGuard rl(m.ringLock);
    // Adds the played part of buffers still out to the completed ones: a span starting at 4096
    // with 2048 real frames counts 904 when the device is at 5000.
    return m.AlwaysOpenPlayed(devicePlayed);
}

uint64_t WaveOutput::QueuedSamples() {
    const uint64_t played = PlayedSamples();
    LockGuard rl(impl_->ringLock);
    // A Reset between the two reads can leave played above samplesWritten; returning 0 then keeps
    // the unsigned subtraction from wrapping.
    return impl_->samplesWritten > played ? impl_->samplesWritten - played : 0;
}

// An empty or closed output also counts as drained, since both numbers are 0.
bool WaveOutput::IsDrained() {
    const uint64_t played = PlayedSamples();
    LockGuard rl(impl_->ringLock);
    return played >= impl_->samplesWritten;
}

// A timeout and a signal look alike to the caller, who must check the state again. The reset uses
// up the signal, so this suits one waiter.
void WaveOutput::WaitForPlayed(std::chrono::milliseconds most) {
    impl_->playedEvent.WaitFor(most);
    impl_->playedEvent.Reset();
}

void WaveOutput::GetBufferInfo(uint32_t& totalBytes, uint32_t& usedBytes) {
    LockGuard rl(impl_->ringLock);
    if (impl_->ring.empty()) {
        totalBytes = usedBytes = 0;
        return;
    }
    totalBytes = impl_->bufferSize * static_cast<uint32_t>(impl_->ringCount);
    // Counts whole buffers however little they hold: three queued buffers of 16384 bytes give
    // 49152.
    usedBytes = impl_->bufferSize * static_cast<uint32_t>(std::max(impl_->queued, 0));
}

uint32_t WaveOutput::BufferSize() const {
    LockGuard rl(impl_->ringLock);
    return impl_->bufferSize;
}

int WaveOutput::RingCount() const {
    LockGuard rl(impl_->ringLock);
    return impl_->ringCount;
}

int WaveOutput::QueuedCount() const {
    LockGuard rl(impl_->ringLock);
    return impl_->queued;
}

bool WaveOutput::AllQueued() const {
    LockGuard rl(impl_->ringLock);
    // A ring held back from refilling counts as full: the decode thread waits as it would then.
    return !impl_->ring.empty() && (impl_->queued >= impl_->ringCount || impl_->refillHeld);
}

void WaveOutput::SetLevelMetering(bool on) { impl_->metering = on; }
bool WaveOutput::GetLevelMetering() const { return impl_->metering; }

void WaveOutput::GetLevels(int& left, int& right) const {
    left = impl_->levelLeft;
    right = impl_->levelRight;
}

void WaveOutput::SetVolume(uint32_t volume) {
    // Stored before the lock is taken, so an Open running at the same time either reads the new
    // value or has its device set by the call below.
    impl_->volume = volume;
    LockGuard d(impl_->deviceLock);
    if (impl_->device) impl_->device->SetVolume(volume);
}

uint32_t WaveOutput::GetVolume() const { return impl_->volume; }

void WaveOutput::Impl::RestartRing() {
    samplesWritten = 0;
    queued = 0;
    nextIndex = 0;
    readIndex = 0;
    refillHeld = false;
    freeEvent.Set();
    playedEvent.Set();
}

void WaveOutput::Impl::BufferReturned() {
    // After the ring has filled, the wake-up waits until half is free: with eight buffers nothing
    // happens at 7, 6 or 5 queued, and the event is set at 4. With two buffers the first return is
    // enough.
    if (refillHeld && queued > ringCount - std::max(1, ringCount / 2)) return;
    refillHeld = false;
    freeEvent.Set();
}

void WaveOutput::Impl::Measure(const WaveHeader* h, uint32_t limit) {
    int left = 0, right = 0;
    MeasureLevels(h->data, std::min(h->bufferLength, limit), format.channels, format.bits, left, right);
    levelLeft = left;
    levelRight = right;
}

void WaveOutput::Impl::OnRingBufferDone(WaveHeader* h) {
    if (metering) {
        uint32_t limit;
        {
            LockGuard rl(ringLock);
            // Only the size is read under the lock; the scan of the samples runs outside it, so it
            // does not hold up the decode thread.
            limit = bufferSize;
        }
        Measure(h, limit);
    }
    {
        LockGuard rl(ringLock);
        // RestartRing may already have zeroed the count, and it must not go negative.
        if (queued > 0) --queued;
        BufferReturned();
    }
    playedEvent.Set();
}

}  // namespace tl
