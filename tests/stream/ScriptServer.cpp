/*
 * Accepts loopback connections on one thread and serves each on a worker thread: a TLS handshake
 * if a context was given, the request head, the test's script, then close. Scripts act through
 * ServerConn, whose sends and pauses give up once the stop flag is set; that lets the destructor
 * join the workers soon. One mutex guards the recorded requests and the worker list. The rest
 * builds canned answers and a throwaway certificate authority, whose contexts are handed to a
 * server that then frees them.
 */
#include "tests/stream/ScriptServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tl::test {

namespace {

// SSL_write writes to the socket without MSG_NOSIGNAL, so a client that hung up would raise
// SIGPIPE and end the whole test process. The mask belongs to the calling thread.
void BlockSigPipe() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

}  // namespace

// Loops because one write may take just part of the bytes. A write that blocks is bounded by the
// send time-out that Serve sets, and running into it also gives false.
bool ServerConn::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (server_.Stopping()) return false;
        long n;
        if (ssl_) n = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
        else n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Due times count from the start, not from the piece before, so delays do not add up: at 16000
// bytes per second the first 1024 bytes are due at 64 ms, 2048 at 128 ms. The rate must be above
// zero, as it is the divisor.
bool ServerConn::SendPaced(std::string_view bytes, double bytesPerSecond) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    size_t sent = 0;
    constexpr size_t kPiece = 1024;
    while (sent < bytes.size()) {
        const size_t n = std::min(kPiece, bytes.size() - sent);
        if (!Send(bytes.substr(sent, n))) return false;
        sent += n;
        const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(double(sent) / bytesPerSecond));
        const auto now = Clock::now();
        if (due > now && !Pause(std::chrono::duration_cast<std::chrono::milliseconds>(due - now))) return false;
    }
    return true;
}

// Waits in slices of at most 10 ms, so a stop or a hang-up ends the pause early instead of holding
// up the server's destructor.
bool ServerConn::Pause(std::chrono::milliseconds ms) {
    const auto until = std::chrono::steady_clock::now() + ms;
    while (std::chrono::steady_clock::now() < until) {
        if (server_.Stopping()) return false;
        // A peer that hung up makes the socket readable with nothing to read.
        pollfd p{fd_, POLLIN | POLLRDHUP, 0};
        if (poll(&p, 1, 10) > 0) {
            if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return false;
            char c;
            if (recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0) return false;
            // Bytes from the client after its request are unexpected; drop them.
            recv(fd_, &c, 1, MSG_DONTWAIT);
        }
    }
    return true;
}

ScriptServer::ScriptServer(Script script, SSL_CTX* tls) : script_(std::move(script)), tls_(tls) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    const int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listenFd_, 16) != 0)
        throw std::runtime_error("test server cannot listen");
    socklen_t len = sizeof a;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (pipe2(wakePipe_, O_CLOEXEC) != 0) throw std::runtime_error("test server pipe");
    // Started last: the loop uses the listening socket and the pipe at once, so both must exist by
    // then.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The order matters. The flag goes up first so running scripts give up, the byte in the pipe wakes
// the accept loop from its endless poll, and joining that loop first means no worker can be added
// while the others are joined. Descriptors and the TLS context go last, when no thread uses them.
ScriptServer::~ScriptServer() {
    stop_.store(true);
    (void)!write(wakePipe_[1], "x", 1);
    acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> g(m_);
        // Joined outside the lock: Serve takes m_ to record its request, so joining with it held
        // would deadlock.
        workers.swap(workers_);
    }
    for (auto& t : workers) t.join();
    close(listenFd_);
    close(wakePipe_[0]);
    close(wakePipe_[1]);
    if (tls_) SSL_CTX_free(tls_);
}

std::string ScriptServer::Url(std::string_view path, std::string_view host) const {
    return std::string(tls_ ? "https://" : "http://") + std::string(host) + ":" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> ScriptServer::Requests() const {
    std::lock_guard<std::mutex> g(m_);
    return requests_;
}

// A connection counts once its request was read or it failed, not when it was accepted. The count
// changes under m_, so no wake-up is lost between check and wait.
bool ScriptServer::WaitConnections(int n, std::chrono::milliseconds most) {
    std::unique_lock<std::mutex> lk(m_);
    return cv_.wait_for(lk, most, [&] { return connections_.load() >= n; });
}

void ScriptServer::AcceptLoop() {
    BlockSigPipe();
    for (;;) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) continue;
        if (stop_.load() || (p[1].revents & POLLIN)) return;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> g(m_);
        // Finished threads stay in the list until the destructor, so its size is the number of
        // connections accepted so far.
        const int index = static_cast<int>(workers_.size());
        workers_.emplace_back([this, fd, index] { Serve(fd, index); });
    }
}

void ScriptServer::Serve(int fd, int index) {
    BlockSigPipe();
    // Limits a blocking read or write to five seconds, so a silent client cannot hold this thread,
    // and the destructor joining it, forever.
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    SSL* ssl = nullptr;
    bool ok = true;
    if (tls_) {
        ssl = SSL_new(tls_);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {
            failedHandshakes_.fetch_add(1);
            ok = false;
        }
    }
    std::string request;
    // The size is checked before each read, so a request can reach 8191 + 1024 = 9215 bytes. One
    // that passes the limit without a blank line still goes to the script.
    while (ok && request.find("\r\n\r\n") == std::string::npos && request.size() < 8192) {
        char buf[1024];
        const long n = ssl ? SSL_read(ssl, buf, sizeof buf) : recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            ok = false;
            break;
        }
        request.append(buf, static_cast<size_t>(n));
    }
    {
        std::lock_guard<std::mutex> g(m_);
        // Recorded before the script runs, so a client that has its answer finds its request in
        // Requests().
        if (ok) requests_.push_back(request);
        connections_.fetch_add(1);
    }
    cv_.notify_all();
    if (ok) {
        ServerConn conn(*this, fd, ssl, request, index);
        script_(conn);
    }
    if (ssl) {
        if (ok) SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

// --- bodies

std::string MpegFixtureBytes(const std::string& name, int times) {
    std::ifstream in(std::string(TUNELUME_TEST_DATA) + "/mpeg/" + name, std::ios::binary);
    const std::string one((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (one.empty()) throw std::runtime_error("missing fixture " + name);
    std::string out;
    for (int i = 0; i < times; ++i) out += one;
    return out;
}

// 70000 bytes with an interval of 16000 get four blocks, and the last 6000 bytes have none behind
// them. interval must be above zero, as the loop advances by it.
std::string WithIcyMetadata(std::string_view audio, size_t interval, const std::function<std::string(int)>& meta) {
    std::string out;
    int block = 0;
    for (size_t at = 0; at < audio.size(); at += interval) {
        out.append(audio.substr(at, interval));
        if (at + interval >= audio.size()) break;
        std::string text = meta(block++).substr(0, 16 * 255);
        // Rounds up: a text of 21 bytes gives 36 / 16 = 2 units and is padded to 32; an empty one
        // gives 0.
        const size_t units = (text.size() + 15) / 16;
        text.resize(units * 16, '\0');
        out.push_back(static_cast<char>(units));
        out += text;
    }
    return out;
}

std::string Head(std::string_view statusLine, std::initializer_list<std::string_view> headers) {
    std::string out(statusLine);
    out += "\r\n";
    for (std::string_view h : headers) {
        out += h;
        out += "\r\n";
    }
    out += "\r\n";
    return out;
}

// --- certificates

namespace {

struct Pki {
    EVP_PKEY* caKey = nullptr;
    X509* ca = nullptr;
    EVP_PKEY* serverKey = nullptr;
    X509* server = nullptr;
    X509* expired = nullptr;
    ~Pki() {
        X509_free(ca);
        X509_free(server);
        X509_free(expired);
        EVP_PKEY_free(caKey);
        EVP_PKEY_free(serverKey);
    }
};

// The "hash" value is computed from the subject's public key, so the key must be set before.
// X509_add_ext stores a copy, hence the free.
void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509* MakeCert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuerKey, long fromSeconds, long toSeconds,
               bool ca, long serial) {
    X509* x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    X509_gmtime_adj(X509_getm_notBefore(x), fromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(x), toSeconds);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    // Copies the name, so for a self-signed certificate the common name has to be in it already.
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : x;
    if (ca) {
        AddExt(x, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExt(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExt(x, signer, NID_subject_key_identifier, "hash");
    } else {
        AddExt(x, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExt(x, signer, NID_subject_alt_name, "DNS:localhost");
        AddExt(x, signer, NID_ext_key_usage, "serverAuth");
    }
    if (!X509_sign(x, issuerKey, EVP_sha256())) throw std::runtime_error("certificate signing");
    return x;
}

// The certificate goes in before the key, so OpenSSL can check that the two match. The context
// takes its own references to both.
SSL_CTX* ServerContext(X509* cert, EVP_PKEY* key) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate(ctx, cert) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1)
        throw std::runtime_error("server context");
    return ctx;
}

}  // namespace

TestPki MakeTestPki(const std::string& folder) {
    auto pki = std::make_shared<Pki>();
    pki->caKey = EVP_EC_gen("P-256");
    pki->serverKey = EVP_EC_gen("P-256");
    if (!pki->caKey || !pki->serverKey) throw std::runtime_error("key generation");
    constexpr long kDay = 24 * 3600;
    pki->ca = MakeCert(pki->caKey, "Tunelume Test Authority", nullptr, pki->caKey, -kDay, 30 * kDay, true, 1);
    pki->server = MakeCert(pki->serverKey, "localhost", pki->ca, pki->caKey, -kDay, 30 * kDay, false, 2);
    // Valid from three days ago to one day ago, with the same key, name and issuer as the good
    // one.
    pki->expired = MakeCert(pki->serverKey, "localhost", pki->ca, pki->caKey, -3 * kDay, -kDay, false, 3);
    TestPki out;
    out.caFile = folder + "/test-ca.pem";
    FILE* f = std::fopen(out.caFile.c_str(), "w");
    if (!f || PEM_write_X509(f, pki->ca) != 1) throw std::runtime_error("writing the authority");
    std::fclose(f);
    // The shared_ptr<void> keeps the deleter for Pki, so copies of the result share the keys and
    // the last one frees them.
    out.state = pki;
    return out;
}

SSL_CTX* TestPki::Server() const {
    auto* p = static_cast<Pki*>(state.get());
    return ServerContext(p->server, p->serverKey);
}

SSL_CTX* TestPki::ExpiredServer() const {
    auto* p = static_cast<Pki*>(state.get());
    return ServerContext(p->expired, p->serverKey);
}

}  // namespace tl::test
