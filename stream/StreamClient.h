#pragma once
// The internet-radio client the engine owns: connects to a station (directly or through an HTTP
// proxy; "https://" through TLS), asks for ICY metadata, follows redirects and the playlists
// stations hand out, then runs a receive thread that fills a pool of 2 KB blocks with the audio,
// stripping the in-band metadata and posting each new stream title as WM_STREAM_TITLE.
//
// Threads:
// - user-interface thread: SetUrl, Reset, the options, station info, titles, BufferInfo, Abort;
// - decode thread: Start, Stop, Read, FilledCount, the waits;
// - the receive thread (Start to Stop): connects, fills blocks, posts titles. It never blocks
//   on the other threads except to wait for a free block.
// The connection lock serialises Start and Stop; the block lock guards both block lists, each
// block's fill and read offset; the info lock guards the station texts and the last metadata.
// Abort (the engine's Stop) takes no lock: it raises a flag and wakes every wait of the client,
// so a connect, a header read or a Read ends at once.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageSink.h"
#include "stream/IcyMetadata.h"
#include "stream/StreamConnection.h"

namespace tl {

struct StreamTimeouts {
    int connectMs = 15000;   // connect (and TLS handshake) of one attempt
    int receiveMs = 5000;    // no byte for this long ends the header read or the stream
};

class StreamClient {
public:
    static constexpr uint32_t kBlockBytes = 2048;
    static constexpr int kDefaultBlocks = 32;
    static constexpr int kDefaultPrebuffer = 16;
    // 1024 KB, the most the options page offers.
    static constexpr int kMaxBlocks = 512;
    // Redirects and playlist hops followed for one Start.
    static constexpr int kMaxHops = 10;
    // The message a new title is posted with (the engine's WM_STREAM_TITLE): wParam points to the
    // UTF-16 title, which stays as it is until the next such message.
    static constexpr uint32_t kTitleMessage = 0x5221;
    // Room of the posted title, terminator included.
    static constexpr size_t kTitleChars = 260;

    StreamClient();
    ~StreamClient();
    StreamClient(const StreamClient&) = delete;
    StreamClient& operator=(const StreamClient&) = delete;

    void SetNotifyWindow(MessageSink* sink) { sink_.store(sink); }

    // False unless the URL starts with "http://" or "https://" (exact case) and fits 259 characters.
    bool SetUrl(const std::u16string& url);
    std::u16string Url() const;

    // Connects; true once audio flows (the receive thread then fills blocks), false when every
    // attempt failed (LastError says why) or an abort came.
    bool Start();
    // Ends the receive thread and drops every block.
    void Stop();
    // Stop, and forget the URL, the station texts and the metadata.
    void Reset();
    // From any thread: ends the current and any coming connection attempt and every wait until
    // Rearm.
    void Abort();
    void Rearm();

    // Blocks until n bytes were copied from the filled blocks; false when the stream ended (or
    // the client was aborted) first. got tells how many were copied.
    bool Read(uint8_t* buffer, size_t n, size_t& got);
    // Copies up to n bytes of what the filled blocks hold, waiting only while they hold nothing;
    // false when the stream ended (or the client was aborted) before any byte came.
    bool ReadAvailable(uint8_t* buffer, size_t n, size_t& got);

    bool SetBlockCount(int n);       // refused while blocks exist, below 2 or above kMaxBlocks
    bool SetPrebufferCount(int n);   // refused above the block count or below 2
    int BlockCount() const { return blockCount_; }
    int PrebufferCount() const { return prebufferCount_; }
    int FilledCount() const;
    // Bytes of the pool and of its filled blocks; 0, 0 without a connection.
    void BufferInfo(uint32_t& total, uint32_t& used) const;

    // The receive thread still reads from the station (the "socket" of the handheld).
    bool Receiving() const { return receiving_.load(); }
    bool EndOfStream() const { return eos_.load(); }
    bool StationHeadersSeen() const { return stationHeaders_.load(); }

    // Waits until at least count blocks are filled, the stream stops receiving or the time is up.
    void WaitFilled(int count, std::chrono::milliseconds most) const;

    // Station name, genre and URL; false when all three are empty.
    bool GetStationInfo(std::u16string& name, std::u16string& genre, std::u16string& url) const;
    // The title of the last complete metadata block; false when it has none.
    bool GetIcyTitle(std::u16string& out) const;
    // Why the last Start failed (empty when it did not).
    std::string LastError() const;

    void SetProxy(const std::u16string& proxy);
    std::u16string Proxy() const;
    void SetUseProxy(bool on) { useProxy_.store(on); }
    bool UseProxy() const { return useProxy_.load(); }
    void SetUserAgent(const std::u16string& agent);
    std::u16string UserAgent() const;

    // For tests: an extra trusted authority, and shorter waits.
    void SetTlsSettings(const TlsSettings& tls);
    void SetTimeouts(const StreamTimeouts& t);

private:
    struct Block {
        std::array<uint8_t, kBlockBytes> data;
        uint32_t fill = 0;
        uint32_t read = 0;
    };
    enum class StartState { kPending, kConnected, kFailed };
    struct Attempt;

    bool Copy(uint8_t* buffer, size_t n, size_t& got, bool whole);
    void ReceiveThread();
    // One request to url; fills the first free block with the bytes after the head.
    bool Connect(const std::string& url, StreamConnection& conn, Attempt& attempt);
    void FinishStart(StartState s, std::string error = {});
    bool Aborted() const { return abort_.load() || halt_.load(); }
    void TakeTitle(std::string_view block);
    void DrainWake();

    std::atomic<MessageSink*> sink_{nullptr};
    std::recursive_mutex connLock_;

    // Settings (user-interface thread while no connection runs; read by the receive thread).
    mutable std::mutex settingsLock_;
    std::string url_;
    std::string proxy_;
    std::string userAgent_ = "Unknown";
    std::atomic<bool> useProxy_{false};
    int blockCount_ = kDefaultBlocks;
    int prebufferCount_ = kDefaultPrebuffer;
    TlsSettings tls_;
    StreamTimeouts timeouts_;

    // Blocks [block lock].
    mutable std::mutex blockLock_;
    mutable std::condition_variable filledCv_;
    std::condition_variable freeCv_;
    std::vector<Block> pool_;
    std::deque<Block*> filled_;
    std::deque<Block*> free_;
    StartState startState_ = StartState::kPending;
    std::condition_variable startCv_;

    std::thread thread_;
    std::atomic<bool> abort_{false};   // Stop's
    std::atomic<bool> halt_{false};    // the engine's (Abort to Rearm)
    std::atomic<bool> eos_{false};
    std::atomic<bool> receiving_{false};
    std::atomic<bool> stationHeaders_{false};
    int wakeFd_ = -1;

    // Station data [info lock].
    mutable std::mutex infoLock_;
    std::string name_, genre_, stationUrl_;
    std::string lastBlock_;
    std::string postedTitle_;
    std::string error_;
    char16_t titleBuffer_[kTitleChars] = {};
    IcyMetaStripper stripper_;   // receive thread only
};

}  // namespace tl
