// The client's operations on the user-interface and decode threads: settings, Start and Stop,
// Read and the block counts, the station data. The receive thread is StreamReceive.cpp.
#include "stream/StreamClient.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <system_error>

#include "platform/Text.h"
#include "stream/StreamUrl.h"

namespace tl {

namespace {
// Counted in UTF-16 units before the conversion to UTF-8, so the stored string can be longer in
// bytes. A URL above the limit is refused, while a proxy or user agent is cut to it.
constexpr size_t kMaxUrlChars = 259;
}  // namespace

// Non-blocking, so that DrainWake can read until nothing is left. If eventfd fails, wakeFd_ is
// negative and SetUrl refuses every URL.
StreamClient::StreamClient() { wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

StreamClient::~StreamClient() {
    // The receive thread has to be joined before its wake-up descriptor is closed, and a
    // std::thread destroyed while joinable would end the process.
    Stop();
    if (wakeFd_ >= 0) close(wakeFd_);
}

bool StreamClient::SetUrl(const std::u16string& url) {
    if (!IsStreamUrl(url) || url.size() > kMaxUrlChars || wakeFd_ < 0) return false;
    std::lock_guard<std::mutex> g(settingsLock_);
    url_ = Utf16ToUtf8(url);
    return true;
}

std::u16string StreamClient::Url() const {
    std::lock_guard<std::mutex> g(settingsLock_);
    return Utf8ToUtf16(url_);
}

void StreamClient::SetProxy(const std::u16string& proxy) {
    std::lock_guard<std::mutex> g(settingsLock_);
    proxy_ = Utf16ToUtf8(proxy.substr(0, kMaxUrlChars));
}

std::u16string StreamClient::Proxy() const {
    std::lock_guard<std::mutex> g(settingsLock_);
    return Utf8ToUtf16(proxy_);
}

void StreamClient::SetUserAgent(const std::u16string& agent) {
    std::string a = Utf16ToUtf8(agent.substr(0, kMaxUrlChars));
    // A line break would end the header early and let the rest pass as headers of its own.
    for (char& c : a)
        if (c == '\r' || c == '\n') c = ' ';
    std::lock_guard<std::mutex> g(settingsLock_);
    userAgent_ = std::move(a);
}

std::u16string StreamClient::UserAgent() const {
    std::lock_guard<std::mutex> g(settingsLock_);
    return Utf8ToUtf16(userAgent_);
}

void StreamClient::SetTlsSettings(const TlsSettings& tls) {
    std::lock_guard<std::mutex> g(settingsLock_);
    tls_ = tls;
}

void StreamClient::SetTimeouts(const StreamTimeouts& t) {
    std::lock_guard<std::mutex> g(settingsLock_);
    timeouts_ = t;
}

bool StreamClient::SetBlockCount(int n) {
    std::lock_guard<std::mutex> g(blockLock_);
    if (!pool_.empty() || n < 2 || n > kMaxBlocks) return false;
    blockCount_ = n;
    // Keeps the prebuffer within the pool: with 16 blocks to prebuffer, a change from 32 blocks to
    // 8 lowers it to 8, as 16 filled blocks could no longer be reached.
    if (prebufferCount_ > n) prebufferCount_ = n;
    return true;
}

bool StreamClient::SetPrebufferCount(int n) {
    std::lock_guard<std::mutex> g(blockLock_);
    if (n > blockCount_ || n < 2) return false;
    prebufferCount_ = n;
    return true;
}

int StreamClient::FilledCount() const {
    std::lock_guard<std::mutex> g(blockLock_);
    return static_cast<int>(filled_.size());
}

void StreamClient::BufferInfo(uint32_t& total, uint32_t& used) const {
    std::lock_guard<std::mutex> g(blockLock_);
    if (!receiving_.load() || pool_.empty()) {
        total = used = 0;
        return;
    }
    // Whole blocks are counted, so a partly read one still counts in full: 32 blocks with 3 filled
    // give 65536 and 6144.
    total = static_cast<uint32_t>(pool_.size()) * kBlockBytes;
    used = static_cast<uint32_t>(filled_.size()) * kBlockBytes;
}

void StreamClient::WaitFilled(int count, std::chrono::milliseconds most) const {
    std::unique_lock<std::mutex> lk(blockLock_);
    filledCv_.wait_for(lk, most, [&] {
        return static_cast<int>(filled_.size()) >= count || !receiving_.load() || Aborted();
    });
}

void StreamClient::DrainWake() {
    if (wakeFd_ < 0) return;
    uint64_t v = 0;
    // One read returns the eventfd's whole count and sets it to zero, so the next read fails and
    // ends the loop.
    while (read(wakeFd_, &v, sizeof v) == static_cast<ssize_t>(sizeof v)) {}
    // An abort that came meanwhile must keep waking the waits.
    if (halt_.load()) {
        v = 1;
        (void)!write(wakeFd_, &v, sizeof v);
    }
}

void StreamClient::Abort() {
    // The flag goes up before the write: if DrainWake swallows the write, it then finds halt_ set
    // and writes again.
    halt_.store(true);
    if (wakeFd_ >= 0) {
        const uint64_t v = 1;
        (void)!write(wakeFd_, &v, sizeof v);
    }
    { std::lock_guard<std::mutex> g(blockLock_); }
    // Waiters test their condition under the block lock. Taking it briefly after raising the flag
    // means a waiter has either seen the flag or is already asleep, so these notifications can't
    // fall between its test and its sleep.
    filledCv_.notify_all();
    freeCv_.notify_all();
    startCv_.notify_all();
}

void StreamClient::Rearm() {
    // The flag has to fall first, or DrainWake would find it raised and make the descriptor
    // readable again.
    halt_.store(false);
    DrainWake();
}

void StreamClient::FinishStart(StartState s, std::string error) {
    {
        // The text is stored before the state changes, so Start finds it in place once woken. The
        // two locks are taken one after the other, never nested.
        std::lock_guard<std::mutex> g(infoLock_);
        error_ = std::move(error);
    }
    {
        std::lock_guard<std::mutex> g(blockLock_);
        startState_ = s;
    }
    startCv_.notify_all();
}

bool StreamClient::Start() {
    // Held until the outcome is known, so a Stop or Reset from another thread waits; Abort doesn't
    // need this lock and can end the attempt. It is recursive because Start and Reset call Stop
    // themselves.
    std::lock_guard<std::recursive_mutex> cl(connLock_);
    Stop();
    // Stop lowers only abort_, so a halt raised earlier still refuses the start until Rearm.
    if (halt_.load()) {
        FinishStart(StartState::kFailed, "stopped");
        return false;
    }
    {
        std::lock_guard<std::mutex> g(blockLock_);
        try {
            pool_ = std::vector<Block>(static_cast<size_t>(blockCount_));
        } catch (const std::bad_alloc&) {
            pool_.clear();
            return false;
        }
        // The lists hold pointers into pool_, which must not change size until both lists are
        // emptied.
        for (Block& b : pool_) free_.push_back(&b);
        startState_ = StartState::kPending;
        // Set before the thread runs, because Copy and WaitFilled take false for the end of the
        // stream.
        receiving_.store(true);
    }
    eos_.store(false);
    stationHeaders_.store(false);
    abort_.store(false);
    try {
        thread_ = std::thread([this] { ReceiveThread(); });
    } catch (const std::system_error&) {
        Stop();
        return false;
    }
    bool ok;
    {
        std::unique_lock<std::mutex> lk(blockLock_);
        // Relies on the receive thread calling FinishStart on every way out, aborted ones
        // included: this condition doesn't look at the abort flags.
        startCv_.wait(lk, [&] { return startState_ != StartState::kPending; });
        ok = startState_ == StartState::kConnected;
    }
    // A failed attempt still leaves a thread to join and a pool to free.
    if (!ok) Stop();
    return ok;
}

void StreamClient::Stop() {
    std::lock_guard<std::recursive_mutex> cl(connLock_);
    if (thread_.joinable()) {
        abort_.store(true);
        if (wakeFd_ >= 0) {
            const uint64_t v = 1;
            (void)!write(wakeFd_, &v, sizeof v);
        }
        { std::lock_guard<std::mutex> g(blockLock_); }
        filledCv_.notify_all();
        freeCv_.notify_all();
        thread_.join();
        // Takes back the wake-up written above, which would otherwise end the first wait of the
        // next connection.
        DrainWake();
    }
    {
        std::lock_guard<std::mutex> g(blockLock_);
        filled_.clear();
        free_.clear();
        // Swapping with an empty vector releases the memory, which clear() would keep. The empty
        // pool also lets SetBlockCount accept a change again.
        std::vector<Block>().swap(pool_);
        receiving_.store(false);
    }
    filledCv_.notify_all();
    stationHeaders_.store(false);
    eos_.store(false);
    abort_.store(false);
}

void StreamClient::Reset() {
    std::lock_guard<std::recursive_mutex> cl(connLock_);
    Stop();
    {
        std::lock_guard<std::mutex> g(settingsLock_);
        url_.clear();
    }
    std::lock_guard<std::mutex> g(infoLock_);
    name_.clear();
    genre_.clear();
    stationUrl_.clear();
    lastBlock_.clear();
    postedTitle_.clear();
    error_.clear();
}

bool StreamClient::Read(uint8_t* buffer, size_t n, size_t& got) { return Copy(buffer, n, got, true); }

bool StreamClient::ReadAvailable(uint8_t* buffer, size_t n, size_t& got) { return Copy(buffer, n, got, false); }

bool StreamClient::Copy(uint8_t* buffer, size_t n, size_t& got, bool whole) {
    got = 0;
    if (n == 0) return true;
    std::unique_lock<std::mutex> lk(blockLock_);
    while (got < n) {
        if (!whole && got > 0 && filled_.empty()) return true;
        // Data at hand passes this wait even after an abort, so filled blocks are drained before
        // false is returned.
        filledCv_.wait(lk, [&] { return !filled_.empty() || !receiving_.load() || Aborted(); });
        if (filled_.empty()) return got > 0 && !whole;
        Block* b = filled_.front();
        // A block can serve several calls. Reading 3000 bytes from two full blocks takes 2048,
        // then 952; the second block stays at the front with 1096 bytes left.
        const size_t take = std::min<size_t>(n - got, b->fill - b->read);
        std::memcpy(buffer + got, b->data.data() + b->read, take);
        b->read += static_cast<uint32_t>(take);
        got += take;
        if (b->read >= b->fill) {
            filled_.pop_front();
            free_.push_back(b);
            freeCv_.notify_one();
        }
    }
    return true;
}

bool StreamClient::GetStationInfo(std::u16string& name, std::u16string& genre, std::u16string& url) const {
    std::lock_guard<std::mutex> g(infoLock_);
    name = StationTextToUtf16(name_, kTitleChars - 1);
    genre = StationTextToUtf16(genre_, kTitleChars - 1);
    url = StationTextToUtf16(stationUrl_, kTitleChars - 1);
    return !name.empty() || !genre.empty() || !url.empty();
}

bool StreamClient::GetIcyTitle(std::u16string& out) const {
    std::lock_guard<std::mutex> g(infoLock_);
    // The stored block is parsed on each call; if it has no title, out is left untouched.
    const std::optional<std::string> title = ParseStreamTitle(lastBlock_);
    if (!title) return false;
    out = StationTextToUtf16(*title, kTitleChars - 1);
    return true;
}

std::string StreamClient::LastError() const {
    std::lock_guard<std::mutex> g(infoLock_);
    return error_;
}

}  // namespace tl
