// Internet radio on the control surface: opening an address, the station's texts and titles, the
// streaming options and the fill of the block pool. User-interface thread, engine lock unless
// noted; the stream client's own locks are inner ones.
#include <algorithm>

#include "engine/PlayerEngine.h"
#include "engine/Source.h"
#include "platform/Text.h"

namespace tl {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}  // namespace

// Opens the address with the first stream source in builtins_. A refusal there ends the search, so
// later rows are not tried.
bool PlayerEngine::OpenUrl(const std::u16string& url) {
    LockGuard g(engineLock_);
    Close();
    // Emptied before the new attempt, so GetStreamError cannot report the reason left by the
    // previous stream.
    core_.SetStreamError({});
    for (auto& b : builtins_) {
        if (b.format->type != kSourceStream) continue;
        // Sets ready to false, so the check after OpenUrl shows whether this source has called
        // Ready.
        core_.ForgetTrack();
        if (!b.source->OpenUrl(url)) break;
        if (!core_.ready) {
            // source_ is not set yet, so the accepted but undescribed source has to be closed
            // here.
            b.source->Close();
            break;
        }
        source_ = b.source.get();
        core_.streamPhase.store(kPhaseUrlAccepted, kRelaxed);
        return true;
    }
    core_.ForgetTrack();
    return false;
}

bool PlayerEngine::GetStationInfo(std::u16string& name, std::u16string& genre, std::u16string& url) {
    LockGuard g(engineLock_);
    return core_.stream.GetStationInfo(name, genre, url);
}

// A title set through SetStreamTitle wins; the client's ICY title is asked for only when that one
// is empty.
bool PlayerEngine::GetStreamTitle(std::u16string& out) {
    LockGuard g(engineLock_);
    std::u16string own = core_.StreamTitle();
    if (!own.empty()) {
        out = std::move(own);
        return true;
    }
    return core_.stream.GetIcyTitle(out);
}

bool PlayerEngine::SetStreamingOptions(const StreamingOptions& o) {
    LockGuard g(engineLock_);
    // The block count goes first because it can be refused; the other options then keep their old
    // values.
    if (!core_.stream.SetBlockCount(o.blockCount)) return false;
    // The prebuffer cannot ask for more blocks than the pool has: 16 blocks with a prebuffer of 20
    // gives 16.
    core_.stream.SetPrebufferCount(std::min(o.blockCount, o.prebufferCount));
    core_.stream.SetUseProxy(o.useProxy != 0);
    core_.stream.SetProxy(o.proxy);
    core_.stream.SetUserAgent(o.userAgent);
    return true;
}

void PlayerEngine::GetStreamingOptions(StreamingOptions& out) {
    LockGuard g(engineLock_);
    out.blockCount = core_.stream.BlockCount();
    out.prebufferCount = core_.stream.PrebufferCount();
    out.useProxy = core_.stream.UseProxy() ? 1 : 0;
    out.proxy = core_.stream.Proxy();
    out.userAgent = core_.stream.UserAgent();
}

// Takes no lock, as the phase is a single atomic.
StreamPhase PlayerEngine::GetStreamPhase() const {
    return static_cast<StreamPhase>(core_.streamPhase.load(kRelaxed));
}

int PlayerEngine::GetStreamBufferFill() {
    LockGuard g(engineLock_);
    // Relies on the numeric order of the phases: anything below kPhaseConnecting counts as an
    // empty pool.
    if (core_.streamPhase.load(kRelaxed) < kPhaseConnecting) return 0;
    return core_.stream.FilledCount();
}

bool PlayerEngine::GetStreamError(std::u16string& out) {
    LockGuard g(engineLock_);
    const std::string reason = core_.StreamError();
    // An empty reason means no failure is recorded, and out is left untouched.
    if (reason.empty()) return false;
    out = Utf8ToUtf16(reason);
    return true;
}

}  // namespace tl
