#include "platform/ClockedQueue.h"

#include <algorithm>

#include "platform/WakeCount.h"

namespace tl {

bool ClockedQueue::Start(const PcmFormat& format, AudioDevice::Completion onDone, Sink* sink) {
    Stop();
    if (format.BlockAlign() <= 0 || format.sampleRate <= 0) return false;
    std::lock_guard<std::mutex> g(m_);
    format_ = format;
    onDone_ = std::move(onDone);
    sink_ = sink;
    queue_.clear();
    finished_.clear();
    running_ = true;
    quit_ = false;
    playedSomething_ = false;
    played_ = 0;
    starved_ = 0;
    anchor_ = Clock::now();
    sinceAnchor_ = 0;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        running_ = false;
        return false;
    }
    started_ = true;
    return true;
}

void ClockedQueue::Stop() {
    {
        std::lock_guard<std::mutex> g(m_);
        if (!started_) return;
    }
    Reset();
    {
        std::lock_guard<std::mutex> g(m_);
        quit_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> g(m_);
    started_ = false;
    sink_ = nullptr;
}

void ClockedQueue::Write(WaveHeader* header) {
    if (!header) return;
    const bool padded = (header->flags & kWaveFlagPadded) != 0;
    if (!paced_ && !padded) {
        // Unpaced data is played the moment it arrives: complete it on the caller's thread rather
        // than waking the queue's thread for every buffer (that hand-off dominated fast renders).
        std::lock_guard<std::mutex> order(deliverM_);
        std::vector<WaveHeader*> done;
        {
            std::lock_guard<std::mutex> g(m_);
            if (!started_) return;
            const uint32_t frames = header->bytesRecorded / static_cast<uint32_t>(format_.BlockAlign());
            queue_.push_back({header, frames, 0, false});
            Advance(Clock::now());
            done = TakeFinished(false);
        }
        Deliver(done);
        return;
    }
    bool wake;
    {
        std::lock_guard<std::mutex> g(m_);
        if (!started_) return;
        Advance(Clock::now());
        const uint32_t frames = header->bytesRecorded / static_cast<uint32_t>(format_.BlockAlign());
        // Behind a queued header the thread already sleeps until that one is due: a later header
        // changes nothing it waits for, so only a write to an empty queue wakes it.
        wake = queue_.empty() || !finished_.empty();
        queue_.push_back({header, frames, 0, padded});
    }
    if (wake) cv_.notify_all();
}

void ClockedQueue::Pause() {
    std::lock_guard<std::mutex> g(m_);
    Advance(Clock::now());
    running_ = false;
}

void ClockedQueue::Restart() {
    {
        std::lock_guard<std::mutex> g(m_);
        if (running_ || !started_) return;
        running_ = true;
        anchor_ = Clock::now();
        sinceAnchor_ = 0;
    }
    cv_.notify_all();
}

void ClockedQueue::Reset() {
    std::lock_guard<std::mutex> order(deliverM_);
    std::vector<WaveHeader*> done;
    {
        std::lock_guard<std::mutex> g(m_);
        Advance(Clock::now());
        // What was heard of the interrupted header still went out.
        if (!queue_.empty() && queue_.front().done > 0 && sink_) {
            const uint32_t bytes = SinkBytes(queue_.front(), queue_.front().done);
            if (bytes > 0) sink_->Played(queue_.front().header->data, bytes);
        }
        done = TakeFinished(true);
        running_ = false;
        played_ = 0;
        starved_ = 0;
        playedSomething_ = false;
    }
    Deliver(done);
}

uint64_t ClockedQueue::PlayedFrames() {
    bool wake = false;
    uint64_t played;
    {
        std::lock_guard<std::mutex> g(m_);
        Advance(Clock::now());
        wake = !finished_.empty();
        played = played_;
    }
    if (wake) cv_.notify_all();
    return played;
}

uint32_t ClockedQueue::SinkBytes(const Entry& e, uint32_t frames) const {
    const uint32_t blockAlign = static_cast<uint32_t>(format_.BlockAlign());
    uint32_t bytes = frames * blockAlign;
    if (e.padded && !paced_) {
        const uint32_t real = static_cast<uint32_t>(std::min<uintptr_t>(e.header->reserved, e.frames * blockAlign));
        bytes = std::min(bytes, real / blockAlign * blockAlign);
    }
    return bytes;
}

void ClockedQueue::Advance(Clock::time_point now) {
    if (!running_) return;
    auto due = [&]() -> uint64_t {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - anchor_).count();
        return ns <= 0 ? 0 : static_cast<uint64_t>(static_cast<unsigned __int128>(ns) *
                                                   static_cast<uint64_t>(format_.sampleRate) / 1000000000ull);
    };
    while (!queue_.empty()) {
        Entry& e = queue_.front();
        const uint64_t left = e.frames - e.done;
        uint64_t take = left;
        if (paced_ || e.padded) {
            const uint64_t d = due();
            take = std::min(left, d > sinceAnchor_ ? d - sinceAnchor_ : 0);
            sinceAnchor_ += take;
        } else {
            // Unpaced data: the clock starts afresh at the next buffer it has to pace.
            anchor_ = now;
            sinceAnchor_ = 0;
        }
        if (e.done == 0 && take > 0 && starved_ > 0) {
            if (sink_) sink_->Starved(starved_);
            starved_ = 0;
        }
        e.done += static_cast<uint32_t>(take);
        played_ += take;
        if (take > 0) playedSomething_ = true;
        if (e.done < e.frames) break;   // the clock has not reached its end yet
        const uint32_t bytes = SinkBytes(e, e.frames);
        if (sink_ && bytes > 0) sink_->Played(e.header->data, bytes);
        finished_.push_back(e.header);
        queue_.pop_front();
    }
    if (queue_.empty()) {
        // Ran dry: a paced device notes the gap; either way no credit builds up on the clock.
        const uint64_t d = due();
        if (paced_ && playedSomething_ && d > sinceAnchor_) starved_ += d - sinceAnchor_;
        anchor_ = now;
        sinceAnchor_ = 0;
    }
}

std::vector<WaveHeader*> ClockedQueue::TakeFinished(bool all) {
    std::vector<WaveHeader*> out;
    out.swap(finished_);
    if (all) {
        for (const Entry& e : queue_) out.push_back(e.header);
        queue_.clear();
    }
    return out;
}

void ClockedQueue::Deliver(const std::vector<WaveHeader*>& headers) {
    for (WaveHeader* h : headers) {
        if (onDone_) onDone_(h);
    }
}

void ClockedQueue::Run() {
    for (;;) {
        std::vector<WaveHeader*> done;
        {
            std::unique_lock<std::mutex> order(deliverM_);
            {
                std::lock_guard<std::mutex> g(m_);
                Advance(Clock::now());
                done = TakeFinished(false);
            }
            Deliver(done);
        }
        std::unique_lock<std::mutex> g(m_);
        if (quit_) return;
        if (!finished_.empty()) continue;
        if (!running_ || queue_.empty()) {
            // Paused or idle: sleeps until a write, a restart or the end, never on a timer.
            while (!(quit_ || !finished_.empty() || (running_ && !queue_.empty()))) {
                cv_.wait(g);
                CountThreadWake();
            }
            continue;
        }
        if (!paced_ && !queue_.front().padded) continue;
        // Sleep until the head header is due. Pause needs no wake (the clock stops in Advance);
        // restarts, writes to an empty queue, resets and the end notify.
        const Entry& e = queue_.front();
        const uint64_t left = e.frames - e.done;
        auto wait = std::chrono::nanoseconds(left * 1000000000ull / static_cast<uint64_t>(format_.sampleRate));
        wait = std::min<std::chrono::nanoseconds>(wait, std::chrono::seconds(1));
        if (!quit_ && finished_.empty()) {
            cv_.wait_for(g, wait + std::chrono::microseconds(200));
            CountThreadWake();
        }
    }
}

}  // namespace tl
