// Always-open mode: a time-critical output thread keeps eight small device buffers cycling and
// copies ring data into them, padding with silence whenever the ring is empty or playback is
// paused, so the device never stops. The thread touches only memory allocated before it starts,
// takes the device lock for a whole refill and the ring lock for each copy, and waits only on its
// wake event. Silent device buffers are not rewritten while they stay silent.
#include <algorithm>
#include <cstring>
#include <new>

#include "engine/WaveOutputImpl.h"
#include "platform/ThreadPriority.h"

namespace tl {

bool WaveOutput::Impl::StartThread() {
    if (!deviceMemory.empty() || thread.joinable()) return false;
    const int frames = format.sampleRate <= 11025 ? 512 : format.sampleRate <= 22050 ? 1024 : 2048;
    deviceBufferSize = static_cast<uint32_t>(frames * format.channels * (format.bits > 8 ? 2 : 1));
    const uint8_t silence = format.bits == 8 ? 0x80 : 0x00;
    try {
        deviceMemory.assign(static_cast<size_t>(deviceBufferSize) * kDeviceBuffers, silence);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i < kDeviceBuffers; ++i) {
        WaveHeader& h = deviceHeaders[static_cast<size_t>(i)];
        h = WaveHeader{};
        h.data = deviceMemory.data() + static_cast<size_t>(i) * deviceBufferSize;
        h.bufferLength = deviceBufferSize;
        h.bytesRecorded = deviceBufferSize;
        h.user = reinterpret_cast<uintptr_t>(this);
    }
    alreadySilent.fill(true);
    toRefill = kDeviceBuffers;
    nextDevice = 0;
    deviceFramesWritten = 0;
    {
        LockGuard rl(ringLock);
        readIndex = 0;
        samplesPlayed = 0;
        spans.fill(DeviceSpan{});
    }
    quit = false;
    wake.Set();
    try {
        thread = std::thread([this] { ThreadMain(); });
    } catch (...) {
        return false;
    }
    return true;
}

void WaveOutput::Impl::StopThread() {
    if (!thread.joinable()) return;
    quit = true;
    wake.Set();
    thread.join();
}

void WaveOutput::Impl::ThreadMain() {
    SetCurrentThreadPriority(0);
    for (;;) {
        wake.Wait();
        if (quit) return;
        const int left = toRefill.fetch_sub(1) - 1;
        if (left < 0) {
            // Woken with nothing to refill: undo and wait again.
            toRefill.fetch_add(1);
            wake.Reset();
            if (toRefill > 0) wake.Set();
            continue;
        }
        if (left == 0) {
            wake.Reset();
            // A completion may have slipped in between the count and the reset.
            if (toRefill > 0) wake.Set();
        }
        LockGuard d(deviceLock);
        if (!device || quit) continue;
        RefillOne();
    }
}

void WaveOutput::Impl::RefillOne() {
    const size_t d = static_cast<size_t>(nextDevice);
    WaveHeader& dh = deviceHeaders[d];
    uint8_t* out = dh.data;
    const uint32_t size = deviceBufferSize;
    const uint32_t blockAlign = static_cast<uint32_t>(format.BlockAlign());
    uint32_t fill = 0;
    while (fill < size) {
        bool copied = false;
        if (!paused) {
            LockGuard rl(ringLock);
            if (queued > 0 && !ring.empty()) {
                WaveHeader& rh = ring[static_cast<size_t>(readIndex)];
                const uint32_t offset = static_cast<uint32_t>(rh.user);
                const uint32_t have = rh.bytesRecorded > offset ? rh.bytesRecorded - offset : 0;
                const uint32_t take = std::min(size - fill, have);
                std::memcpy(out + fill, rh.data + offset, take);
                fill += take;
                rh.user = offset + take;
                if (take > 0) alreadySilent[d] = false;
                if (rh.user >= rh.bytesRecorded) {
                    rh.user = 0;
                    readIndex = (readIndex + 1) % ringCount;
                    --queued;
                    BufferReturned();
                }
                copied = true;
            }
        }
        if (copied) continue;
        if (alreadySilent[d]) break;   // still all silence from an earlier pass
        if (fill == 0) alreadySilent[d] = true;
        // Silence: zero for 16-bit, the midpoint 128 for unsigned 8-bit.
        std::memset(out + fill, format.bits == 8 ? 0x80 : 0x00, size - fill);
        break;
    }
    dh.bufferLength = size;
    dh.bytesRecorded = size;
    // Tell a device that is not real time which part is filler.
    dh.flags = fill < size ? kWaveFlagPadded : 0;
    dh.reserved = fill;
    {
        LockGuard rl(ringLock);
        spans[d] = DeviceSpan{deviceFramesWritten, fill / blockAlign, true};
    }
    deviceFramesWritten += size / blockAlign;
    device->Write(&dh);
    nextDevice = (nextDevice + 1) % kDeviceBuffers;
}

void WaveOutput::Impl::OnDeviceBufferDone(WaveHeader* h) {
    // The device buffer's size is fixed while the device is open.
    if (metering) Measure(h, h->bufferLength);
    const auto index = h - deviceHeaders.data();
    if (index >= 0 && index < kDeviceBuffers) {
        LockGuard rl(ringLock);
        DeviceSpan& s = spans[static_cast<size_t>(index)];
        if (s.out) samplesPlayed += s.frames;
        s = DeviceSpan{};
    }
    toRefill.fetch_add(1);
    wake.Set();
    playedEvent.Set();
}

uint64_t WaveOutput::Impl::AlwaysOpenPlayed(uint64_t devicePlayed) const {
    uint64_t played = samplesPlayed;
    for (const DeviceSpan& s : spans) {
        if (!s.out || devicePlayed <= s.start) continue;
        played += std::min<uint64_t>(devicePlayed - s.start, s.frames);
    }
    return played;
}

}  // namespace tl
