#pragma once
// A small scripted HTTP/ICY server for the stream tests: listens on 127.0.0.1 (a port of its
// own), runs the test's script on a thread per connection, optionally over TLS, and records the
// requests it got. Scripts send bytes, pause (cut short when the server stops or the peer hangs
// up) and close.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace tl::test {

class ScriptServer;

class ServerConn {
public:
    ServerConn(ScriptServer& server, int fd, SSL* ssl, std::string request, int index)
        : server_(server), fd_(fd), ssl_(ssl), request_(std::move(request)), index_(index) {}
    const std::string& Request() const { return request_; }
    int Index() const { return index_; }   // 0 for the first connection the server took
    // False once the peer is gone (or the server stops).
    bool Send(std::string_view bytes);
    // Sends bytes at a steady rate (bytes per second) in small pieces; false as for Send.
    bool SendPaced(std::string_view bytes, double bytesPerSecond);
    // Waits; false when it was cut short.
    bool Pause(std::chrono::milliseconds ms);

private:
    ScriptServer& server_;
    int fd_;
    SSL* ssl_;
    std::string request_;
    int index_;
};

class ScriptServer {
public:
    using Script = std::function<void(ServerConn&)>;
    // tls: a server context (certificate and key set) to speak TLS, or null; the server owns it.
    explicit ScriptServer(Script script, SSL_CTX* tls = nullptr);
    ~ScriptServer();
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:PORT" + path ("https://" for a TLS server); host overrides the address.
    std::string Url(std::string_view path = "/", std::string_view host = "127.0.0.1") const;
    std::vector<std::string> Requests() const;
    int Connections() const { return connections_.load(); }
    // Connections whose TLS handshake failed (the client refused the certificate).
    int FailedHandshakes() const { return failedHandshakes_.load(); }
    // Waits until at least n connections were taken (their scripts may still run).
    bool WaitConnections(int n, std::chrono::milliseconds most);

    bool Stopping() const { return stop_.load(); }

private:
    void AcceptLoop();
    void Serve(int fd, int index);

    Script script_;
    SSL_CTX* tls_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> failedHandshakes_{0};
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::string> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

// --- bodies

// The bytes of an MPEG fixture (tests/data/mpeg/NAME), repeated times times.
std::string MpegFixtureBytes(const std::string& name, int times = 1);

// audio with a metadata block after every interval bytes: meta(i) gives the text of block i (""
// gives a zero length byte); texts are padded with NULs to a multiple of 16 (at most 4080).
std::string WithIcyMetadata(std::string_view audio, size_t interval, const std::function<std::string(int)>& meta);

// "HTTP/1.0 200 OK" (or the given status line) with headers, then the blank line.
std::string Head(std::string_view statusLine, std::initializer_list<std::string_view> headers);

// --- a test authority and server certificates for "localhost" (made with the OpenSSL API)

struct TestPki {
    std::string caFile;        // PEM of the authority that signed both server certificates
    SSL_CTX* Server() const;   // a fresh server context with the valid certificate
    SSL_CTX* ExpiredServer() const;   // signed by the same authority, expired yesterday
    std::shared_ptr<void> state;
};
TestPki MakeTestPki(const std::string& folder);

}  // namespace tl::test
