// What internet radio costs over playing the same file. In one run: a 128 kbit/s MP3 played at real
// time through the whole engine into the paced Null device, once from a local file and once as an
// ICY stream (with metadata every 16000 bytes) from a loopback server that sends at the stream's
// own rate. The server runs in a child process, so the figures (process CPU time, user + system,
// every thread of the player) hold only the player's side: the receive thread, metadata
// stripping, the block pool and the stream's decode loop. Goal: stream / file <= 1.2.
//
// Usage: stream_bench [seconds of audio, default 30]
// The test file is made with sox and lame into TUNELUME_BENCH_DIR (default
// /tmp/tunelume-bench-stream).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "bench/support/BenchMusic.h"
#include "bench/support/BenchTiming.h"
#include "engine/PlayerEngine.h"
#include "platform/MessageSink.h"
#include "platform/NullDevice.h"
#include "platform/Text.h"
#include "sources/Formats.h"

namespace {

std::string WithMetadata(const std::string& audio, size_t interval) {
    std::string out;
    int block = 0;
    for (size_t at = 0; at < audio.size(); at += interval) {
        out.append(audio, at, interval);
        if (at + interval >= audio.size()) break;
        std::string text = "StreamTitle='Bench song " + std::to_string(block++ / 4) + "';";
        text.resize((text.size() + 15) / 16 * 16, '\0');
        out.push_back(static_cast<char>(text.size() / 16));
        out += text;
    }
    return out;
}

// The child: one connection, the request read, then the body at bytesPerSecond in 4 KB steps.
[[noreturn]] void Serve(int listenFd, const std::string& body, double bytesPerSecond) {
    signal(SIGPIPE, SIG_IGN);
    const int fd = accept(listenFd, nullptr, nullptr);
    if (fd < 0) _exit(1);
    std::string request;
    char buf[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) _exit(1);
        request.append(buf, static_cast<size_t>(n));
    }
    const std::string head = "ICY 200 OK\r\nicy-name:Bench FM\r\nicy-metaint:16000\r\nContent-Type: audio/mpeg\r\n\r\n";
    if (send(fd, head.data(), head.size(), 0) < 0) _exit(1);
    const auto start = std::chrono::steady_clock::now();
    size_t sent = 0;
    while (sent < body.size()) {
        const size_t n = std::min<size_t>(4096, body.size() - sent);
        if (send(fd, body.data() + sent, n, 0) <= 0) _exit(1);
        sent += n;
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(double(sent) / bytesPerSecond)));
    }
    close(fd);
    _exit(0);
}

using tl::bench::Cost;

Cost Play(const std::u16string& what, bool stream) {
    tl::QueueMessageSink sink;
    auto engine = tl::CreatePlayer([]() -> std::unique_ptr<tl::AudioDevice> { return std::make_unique<tl::NullDevice>(); });
    engine->SetNotifyWindow(&sink);
    engine->SetLevelMetering(false);
    const tl::bench::Stopwatch watch;
    const bool opened = stream ? engine->OpenUrl(what) : engine->OpenFile(what);
    if (!opened || !tl::bench::PlayToEnd(*engine, sink, std::chrono::seconds(600))) return {};
    const Cost c = watch.Elapsed();
    tl::DestroyPlayer(engine);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    const std::string dir = tl::bench::BenchDir("/tmp/tunelume-bench-stream");
    const std::string mp3 = dir + "/stream-" + std::to_string(seconds) + "s.mp3";
    if (!tl::bench::MakeBenchMusic(mp3, seconds, "lame --quiet -b 128", false)) return 1;
    std::ifstream in(mp3, std::ios::binary);
    const std::string audio((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string body = WithMetadata(audio, 16000);

    const Cost file = Play(tl::PathFromNative(mp3), false);
    if (file.cpu < 0) return std::fprintf(stderr, "file playback failed\n"), 1;

    const int listenFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listenFd < 0 || bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listenFd, 1) != 0 ||
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return std::fprintf(stderr, "cannot listen on the loopback\n"), 1;
    // At the stream's own rate: 128 kbit/s of audio plus the metadata's share.
    const double rate = 128000.0 / 8 * double(body.size()) / double(audio.size());
    const pid_t child = fork();
    if (child == 0) Serve(listenFd, body, rate);
    close(listenFd);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/bench";
    const Cost stream = Play(tl::Utf8ToUtf16(url), true);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    if (stream.cpu < 0) return std::fprintf(stderr, "stream playback failed\n"), 1;

    std::printf("%d-second 128 kbit/s MP3 at real time into the Null device, CPU (wall)\n", seconds);
    std::printf("  local file:               %.3f s (%.3f s)\n", file.cpu, file.wall);
    std::printf("  loopback ICY stream:      %.3f s (%.3f s)\n", stream.cpu, stream.wall);
    std::printf("  ratio stream / file: %.3f (goal <= 1.2)\n", stream.cpu / file.cpu);
    return 0;
}
