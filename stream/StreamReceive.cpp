// The receive thread: connects (following redirects and station playlists), then fills blocks
// until the station closes, goes silent, fails or the client stops. It holds the block lock only
// to move a block between the lists; it never waits for the decode thread except for a free block.
#include <signal.h>

#include <cstring>
#include <deque>

#include "platform/Text.h"
#include "stream/ResponseHead.h"
#include "stream/StationPlaylist.h"
#include "stream/StreamClient.h"
#include "stream/StreamUrl.h"

namespace tl {

// What one Connect call found. outcome starts as kFailed, so a return that sets nothing else
// counts as a failure; kFollow comes with next filled. With kAudio, first is a block taken out of
// free_, and ReceiveThread must queue it or give it back.
struct StreamClient::Attempt {
    enum Outcome { kAudio, kFollow, kFailed };
    Outcome outcome = kFailed;
    std::vector<std::string> next;   // where to go instead (redirect, playlist entries)
    std::string error;
    Block* first = nullptr;          // the block with the bytes after the head
};

// True only when audio has begun. False covers both a failure and a place to go on to, which
// ReceiveThread tells apart by outcome; conn may still be open then, and the caller closes it.
bool StreamClient::Connect(const std::string& url, StreamConnection& conn, Attempt& a) {
    a = Attempt{};
    std::string proxy, agent;
    bool useProxy;
    TlsSettings tls;
    StreamTimeouts t;
    {
        std::lock_guard<std::mutex> g(settingsLock_);
        proxy = proxy_;
        agent = userAgent_;
        tls = tls_;
        t = timeouts_;
    }
    useProxy = useProxy_.load() && !proxy.empty();
    StreamTarget target;
    if (!ResolveStreamTarget(url, useProxy ? proxy : std::string(), target)) {
        a.error = useProxy && url.rfind("https://", 0) == 0 ? "an https:// stream cannot go through the proxy"
                                                            : "bad address: " + url;
        return false;
    }
    if (!conn.Open(target, tls, t.connectMs, wakeFd_, a.error)) return false;
    // HTTP/1.0 keeps a server from sending chunked data, which is not decoded here; Icy-MetaData
    // asks for the title blocks that stripper_ takes out of the audio.
    const std::string request = "GET " + target.path + " HTTP/1.0\r\nHost: " + target.hostLine +
                                "\r\nAccept: */*\r\nIcy-MetaData:1\r\nUser-Agent: " + agent + "\r\n\r\n";
    if (!conn.SendAll(request, t.receiveMs, a.error)) return false;

    char head[kMaxResponseHead];
    size_t have = 0;
    ResponseHead h;
    // The head may come in pieces, so each receive appends and the parse starts over from byte 0.
    // A head still incomplete when the buffer is full leaves the loop and fails below.
    for (;;) {
        const long r = conn.Receive(reinterpret_cast<uint8_t*>(head) + have, sizeof head - have, t.receiveMs);
        if (r <= 0) {
            a.error = r == StreamConnection::kWoken    ? "stopped"
                      : r == StreamConnection::kTimeout ? "no answer from the station"
                                                         : "the station closed the connection";
            return false;
        }
        have += static_cast<size_t>(r);
        h = ParseResponseHead(std::string_view(head, have));
        if (h.status == ResponseHead::kIncomplete && have < sizeof head) continue;
        break;
    }
    if (h.status == ResponseHead::kBad || h.status == ResponseHead::kIncomplete) {
        a.error = h.code != 0 ? "the station answered " + std::to_string(h.code) : "no valid answer from the station";
        return false;
    }
    if (h.status == ResponseHead::kRedirect) {
        const std::string to = RedirectUrl(url, h.location);
        if (to.empty()) {
            a.error = "redirect without a usable Location";
            return false;
        }
        a.outcome = Attempt::kFollow;
        a.next.push_back(to);
        return false;
    }
    // The last receive may have run past the head: with 1400 bytes held and a 300-byte head, these
    // 1100 already belong to the playlist or the audio.
    const std::string_view rest(head + h.headBytes, have - h.headBytes);

    if (const StationPlaylistKind kind = StationPlaylistKindOf(h.contentType, url); kind != StationPlaylistKind::kNone) {
        std::string body(rest);
        uint8_t chunk[4096];
        // A close, timeout or error just ends the list, and what came is parsed. The size is
        // checked before each receive, so the last chunk can carry body past the limit.
        while (body.size() < kMaxStationPlaylistBytes) {
            const long r = conn.Receive(chunk, sizeof chunk, t.receiveMs);
            if (r <= 0) break;
            body.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(r));
        }
        a.next = StationPlaylistUrls(kind, body);
        if (a.next.empty()) {
            a.error = "the station's playlist lists no stream";
            return false;
        }
        a.outcome = Attempt::kFollow;
        return false;
    }

    {
        std::lock_guard<std::mutex> g(infoLock_);
        name_ = h.name;
        genre_ = h.genre;
        stationUrl_ = h.url;
        lastBlock_.clear();
    }
    stationHeaders_.store(h.stationHeaders);
    stripper_.Restart(h.metaInterval);
    // Set before the first Strip, as the bytes behind the head may already hold a title. infoLock_
    // must be free by then, since TakeTitle locks it again.
    stripper_.OnBlock([this](std::string_view block) { TakeTitle(block); });
    {
        std::lock_guard<std::mutex> g(blockLock_);
        a.first = free_.front();
        free_.pop_front();
    }
    a.first->read = 0;
    std::memcpy(a.first->data.data(), rest.data(), rest.size());
    a.first->fill = static_cast<uint32_t>(stripper_.Strip(a.first->data.data(), rest.size()));
    a.outcome = Attempt::kAudio;
    return true;
}

// Runs on the receive thread as stripper_ meets a title block. lastBlock_ keeps the raw block even
// when no title can be read from it.
void StreamClient::TakeTitle(std::string_view block) {
    std::lock_guard<std::mutex> g(infoLock_);
    lastBlock_.assign(block);
    const std::optional<std::string> title = ParseStreamTitle(block);
    // Stations repeat the block while nothing changes; only a new title is announced.
    if (!title || *title == postedTitle_) return;
    postedTitle_ = *title;
    const std::u16string text = StationTextToUtf16(*title, kTitleChars - 1);
    std::copy(text.begin(), text.end(), titleBuffer_);
    titleBuffer_[text.size()] = 0;
    if (MessageSink* s = sink_.load()) s->Post(kTitleMessage, reinterpret_cast<uintptr_t>(titleBuffer_), 0);
}

// FinishStart is called once on either path. Past that point a failure shows only as receiving_
// going false without eos_.
void StreamClient::ReceiveThread() {
    // TLS writes go through write(2): a station that hangs up must not end the program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    std::string url;
    int receiveMs;
    {
        std::lock_guard<std::mutex> g(settingsLock_);
        url = url_;
        receiveMs = timeouts_.receiveMs;
    }
    StreamConnection conn;
    Attempt a;
    std::deque<std::string> todo{url};
    std::string error = "no stream address";
    int hops = 0;
    bool connected = false;
    while (!todo.empty() && !Aborted()) {
        const std::string u = todo.front();
        todo.pop_front();
        if (Connect(u, conn, a)) {
            connected = true;
            break;
        }
        conn.Close();
        if (a.outcome == Attempt::kFollow) {
            // Counts follows over the whole search, not per entry, so addresses that point at each
            // other end after kMaxHops of them.
            if (++hops > kMaxHops) {
                error = "too many redirects";
                break;
            }
            // In front, so an entry's own redirects are tried before its neighbours: with A and B
            // waiting, A leading to C leaves C, B.
            todo.insert(todo.begin(), a.next.begin(), a.next.end());
            continue;
        }
        error = a.error;
    }
    if (!connected) {
        FinishStart(StartState::kFailed, Aborted() ? "stopped" : error);
    } else {
        FinishStart(StartState::kConnected);
        // While current is set the block is in neither list, so its bytes are written without
        // blockLock_.
        Block* current = a.first;
        bool failed = false;
        while (!eos_.load() && !failed) {
            if (!current) {
                std::unique_lock<std::mutex> lk(blockLock_);
                freeCv_.wait(lk, [&] { return !free_.empty() || Aborted(); });
                if (Aborted()) break;
                current = free_.front();
                free_.pop_front();
                current->fill = 0;
                current->read = 0;
            }
            while (current->fill < kBlockBytes) {
                const long r = conn.Receive(current->data.data() + current->fill, kBlockBytes - current->fill, receiveMs);
                if (r > 0) {
                    // Only audio counts towards fill: at 1500, a receive of 300 bytes with 17
                    // stripped gives 1783, and the next one writes over the leftovers.
                    current->fill += static_cast<uint32_t>(stripper_.Strip(current->data.data() + current->fill, static_cast<size_t>(r)));
                } else if (r == StreamConnection::kClosed) {
                    eos_.store(true);
                    break;
                } else {
                    // Silence for too long, an error or an abort: what was received still plays.
                    failed = true;
                    break;
                }
            }
            if (Aborted()) break;
            // A partly filled block goes out at the end or after a timeout; an empty one stays in
            // current and returns to free_ below.
            if (current->fill > 0) {
                {
                    std::lock_guard<std::mutex> g(blockLock_);
                    filled_.push_back(current);
                }
                filledCv_.notify_all();
                current = nullptr;
            }
        }
        {
            std::lock_guard<std::mutex> g(blockLock_);
            if (current) free_.push_back(current);
        }
    }
    conn.Close();
    {
        std::lock_guard<std::mutex> g(blockLock_);
        // Cleared under the lock though atomic: a waiter that has just checked it and is about to
        // sleep on filledCv_ could otherwise miss the notify.
        receiving_.store(false);
    }
    filledCv_.notify_all();
    // A SIGPIPE held back for this thread goes with it.
    timespec zero{};
    while (sigtimedwait(&pipe, nullptr, &zero) > 0) {}
}

}  // namespace tl
