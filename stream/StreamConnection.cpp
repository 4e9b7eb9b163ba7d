/*
 * Opens a non-blocking socket, optionally puts TLS on it, and moves bytes over it with calls that
 * look blocking to their caller. Open sets one deadline, tries the resolved addresses in turn and
 * then shakes hands if the target wants TLS. SendAll and Receive try the transfer first and go to
 * WaitFor only when the socket or the TLS layer can't go on. WaitFor polls the socket together
 * with the wake-up descriptor, and its result codes pass through Receive unchanged. Close frees
 * whatever a connection got as far as creating, so it also serves after a failed handshake.
 */
#include "stream/StreamConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace tl {

namespace {

int64_t NowMs() {
    using namespace std::chrono;
    // The steady clock keeps deadlines unaffected when the system time is changed.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool IsAddressLiteral(const std::string& host) {
    in6_addr a6{};
    in_addr a4{};
    return inet_pton(AF_INET, host.c_str(), &a4) == 1 || inet_pton(AF_INET6, host.c_str(), &a6) == 1;
}

std::string OpenSslReason() {
    // Takes the oldest queued error and drops the rest, so they can't be reported for a later
    // call.
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0) return "TLS handshake failed";
    char text[256];
    ERR_error_string_n(e, text, sizeof text);
    return text;
}

}  // namespace

long StreamConnection::WaitFor(bool write, int64_t deadlineMs) {
    for (;;) {
        const int64_t left = deadlineMs - NowMs();
        if (left <= 0) return kTimeout;
        pollfd p[2] = {{fd_, static_cast<short>(write ? POLLOUT : POLLIN), 0}, {wakeFd_, POLLIN, 0}};
        // Each poll lasts at most a second and the loop then works out the time left again, so a
        // long timeout is waited in slices and always fits poll's int.
        const int r = poll(p, wakeFd_ >= 0 ? 2 : 1, static_cast<int>(std::min<int64_t>(left, 1000)));
        if (r < 0) {
            if (errno == EINTR) continue;
            return kError;
        }
        // Tested before the socket, so an abort wins when both are ready. The descriptor is not
        // read here: it stays readable and ends later waits too, until its owner drains it.
        if (wakeFd_ >= 0 && (p[1].revents & POLLIN)) return kWoken;
        if (r == 0) continue;
        // An error or hang-up also makes the next call report what happened.
        return 1;
    }
}

bool StreamConnection::ConnectTcp(const StreamTarget& target, int64_t deadlineMs, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string port = std::to_string(target.port);
    const int gai = getaddrinfo(target.host.c_str(), port.c_str(), &hints, &list);
    if (gai != 0 || !list) {
        error = "cannot resolve " + target.host + ": " + gai_strerror(gai);
        return false;
    }
    error = "cannot connect to " + target.host + ":" + port;
    // Addresses are tried in the resolver's order under one shared deadline. Reasons from failed
    // asynchronous attempts are appended to the same message, so it can end with several.
    for (addrinfo* a = list; a; a = a->ai_next) {
        fd_ = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd_ < 0) continue;
        int r = connect(fd_, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            const long w = WaitFor(true, deadlineMs);
            if (w == 1) {
                int soError = 0;
                socklen_t len = sizeof soError;
                // A writable socket only means the attempt is over; SO_ERROR tells whether it
                // succeeded.
                r = getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0 ? 0 : -1;
                if (r != 0) error += std::string(": ") + std::strerror(soError);
            } else {
                if (w == kTimeout) error += ": timed out";
                if (w == kWoken) error = "stopped";
                close(fd_);
                fd_ = -1;
                break;   // the time or the abort is for all addresses
            }
        }
        if (r == 0) {
            freeaddrinfo(list);
            const int one = 1;
            // Sends small writes at once instead of holding them back to be merged.
            setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return true;
        }
        close(fd_);
        fd_ = -1;
    }
    freeaddrinfo(list);
    return false;
}

bool StreamConnection::Handshake(const StreamTarget& target, const TlsSettings& tls, int64_t deadlineMs,
                                 std::string& error) {
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (!ctx_) {
        error = "TLS: " + OpenSslReason();
        return false;
    }
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    // With no callback, a certificate that fails verification ends the handshake.
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(ctx_);
    // Many servers end a stream without the closing alert; that is the stream's end, not an error.
    SSL_CTX_set_options(ctx_, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // Adds to the system's authorities loaded above and doesn't replace them. A file that was
    // asked for but can't be loaded fails the connection.
    if (!tls.extraCaFile.empty() && SSL_CTX_load_verify_locations(ctx_, tls.extraCaFile.c_str(), nullptr) != 1) {
        error = "TLS: cannot load the authority file " + tls.extraCaFile;
        return false;
    }
    ssl_ = SSL_new(ctx_);
    if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1) {
        error = "TLS: " + OpenSslReason();
        return false;
    }
    // An address is compared with the certificate's IP entries and isn't sent as a server name,
    // since that TLS extension carries host names only. A name is both sent and checked.
    if (IsAddressLiteral(target.host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), target.host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl_, target.host.c_str());
        SSL_set1_host(ssl_, target.host.c_str());
    }
    for (;;) {
        // SSL_get_error also looks at the thread's error queue, so an old entry left there could
        // turn a plain "try again" into a failure.
        ERR_clear_error();
        const int r = SSL_connect(ssl_);
        if (r == 1) return true;
        const int e = SSL_get_error(ssl_, r);
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
            // The handshake may need to read or write at any step, so the wait follows what
            // OpenSSL asks for, not the direction of the call.
            const long w = WaitFor(e == SSL_ERROR_WANT_WRITE, deadlineMs);
            if (w == 1) continue;
            error = w == kWoken ? "stopped" : w == kTimeout ? "TLS handshake timed out" : "TLS handshake failed";
            return false;
        }
        // A rejected certificate has its own result code, which gives a clearer reason than the
        // general handshake error.
        const long verify = SSL_get_verify_result(ssl_);
        if (verify != X509_V_OK)
            error = std::string("certificate verification failed: ") + X509_verify_cert_error_string(verify);
        else
            error = "TLS handshake failed: " + OpenSslReason();
        return false;
    }
}

bool StreamConnection::Open(const StreamTarget& target, const TlsSettings& tls, int timeoutMs, int wakeFd,
                            std::string& error) {
    // Lets the same object be opened again, as for the next hop, without leaking the previous
    // socket.
    Close();
    wakeFd_ = wakeFd;
    // One deadline covers both stages: with 15000 ms, a connect that took 4000 leaves 11000 for
    // the handshake.
    const int64_t deadline = NowMs() + timeoutMs;
    if (!ConnectTcp(target, deadline, error)) return false;
    if (target.tls && !Handshake(target, tls, deadline, error)) {
        // ConnectTcp closes its own socket on failure, but Handshake leaves the socket and the TLS
        // objects to be released here.
        Close();
        return false;
    }
    return true;
}

bool StreamConnection::SendAll(std::string_view bytes, int timeoutMs, std::string& error) {
    const int64_t deadline = NowMs() + timeoutMs;
    while (!bytes.empty()) {
        long sent;
        bool wantWrite = true;
        if (ssl_) {
            ERR_clear_error();
            const int r = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
            sent = r;
            if (r <= 0) {
                const int e = SSL_get_error(ssl_, r);
                if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
                    error = "send failed: " + OpenSslReason();
                    return false;
                }
                wantWrite = e == SSL_ERROR_WANT_WRITE;
                // Nothing was accepted, so bytes stays as it is and the retry passes the same
                // data, as OpenSSL requires of a repeated SSL_write.
                sent = 0;
            }
        } else {
            sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    error = std::string("send failed: ") + std::strerror(errno);
                    return false;
                }
                sent = 0;
            }
        }
        bytes.remove_prefix(static_cast<size_t>(sent));
        // After a partial send the loop tries again at once; it waits only when nothing was taken.
        if (!bytes.empty() && sent == 0) {
            const long w = WaitFor(wantWrite, deadline);
            if (w != 1) {
                error = w == kWoken ? "stopped" : "send timed out";
                return false;
            }
        }
    }
    return true;
}

long StreamConnection::Receive(uint8_t* buffer, size_t n, int timeoutMs) {
    if (fd_ < 0) return kError;
    // A zero-byte read would return 0, which the caller would take for kClosed.
    if (n == 0) return kError;
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        bool wantWrite = false;
        if (ssl_) {
            ERR_clear_error();
            // Read before waiting: decrypted bytes may already sit inside ssl_, where poll on the
            // socket can't see them. The cap keeps the length within int.
            const int r = SSL_read(ssl_, buffer, static_cast<int>(std::min<size_t>(n, 1 << 30)));
            if (r > 0) return r;
            const int e = SSL_get_error(ssl_, r);
            if (e == SSL_ERROR_ZERO_RETURN) return kClosed;
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return kError;
            wantWrite = e == SSL_ERROR_WANT_WRITE;
        } else {
            const ssize_t r = recv(fd_, buffer, n, 0);
            if (r > 0) return static_cast<long>(r);
            if (r == 0) return kClosed;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return kError;
        }
        const long w = WaitFor(wantWrite, deadline);
        if (w != 1) return w;
    }
}

void StreamConnection::Close() {
    if (ssl_) {
        // SSL_set_fd doesn't hand over the descriptor, so freeing the TLS objects leaves the
        // socket open and it is closed separately below.
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
    if (ctx_) {
        SSL_CTX_free(ctx_);
        ctx_ = nullptr;
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

}  // namespace tl
