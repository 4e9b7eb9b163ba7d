#pragma once
// One TCP connection to a station or proxy, plain or TLS, on a non-blocking socket. Every wait
// is a poll that also watches a wake-up descriptor, so an abort ends any wait at once; every wait
// is bounded by a deadline.
//
// TLS: the system's trust store (plus an extra authority file when one is given, for tests), the
// certificate's host name (or address) checked against the host asked for; a failed
// verification fails the connection with its reason. There is no fallback to plain text.
//
// Threads: one thread uses a connection (the stream client's receive thread); wakeFd may be
// written from any thread. Writes never raise SIGPIPE on the process: plain sends pass
// MSG_NOSIGNAL, and the receive thread blocks SIGPIPE for the TLS writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "stream/StreamUrl.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace tl {

struct TlsSettings {
    // An extra authority (PEM file) trusted besides the system's; empty for none.
    std::string extraCaFile;
};

class StreamConnection {
public:
    StreamConnection() = default;
    ~StreamConnection() { Close(); }
    StreamConnection(const StreamConnection&) = delete;
    StreamConnection& operator=(const StreamConnection&) = delete;

    // Results of Receive besides a byte count.
    static constexpr long kClosed = 0;     // the peer ended the connection
    static constexpr long kError = -1;
    static constexpr long kTimeout = -2;
    static constexpr long kWoken = -3;     // the wake-up descriptor became readable (abort)

    // Connects (and for a TLS target shakes hands) within timeoutMs. wakeFd: -1 or a descriptor
    // that becomes readable on abort. On failure error says why.
    bool Open(const StreamTarget& target, const TlsSettings& tls, int timeoutMs, int wakeFd, std::string& error);
    bool SendAll(std::string_view bytes, int timeoutMs, std::string& error);
    // Up to n bytes once some arrived within timeoutMs.
    long Receive(uint8_t* buffer, size_t n, int timeoutMs);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    // Waits until the socket is readable (or writable); kWoken, kTimeout, kError or 1.
    long WaitFor(bool write, int64_t deadlineMs);
    bool ConnectTcp(const StreamTarget& target, int64_t deadlineMs, std::string& error);
    bool Handshake(const StreamTarget& target, const TlsSettings& tls, int64_t deadlineMs, std::string& error);

    int fd_ = -1;
    int wakeFd_ = -1;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
};

}  // namespace tl
