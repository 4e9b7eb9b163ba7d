// Start-up: the time from starting the player until its first painted frame, with a default
// playlist of 1,000 entries to restore, next to a minimal Qt widget program started the same way
// in the same run. Both run offscreen (or on the display given in BENCH_QPA_PLATFORM), each says
// "first-paint" on standard error when its first paint is done. Prints the medians, their ratio
// (the goal is at most 1.5) and each program's peak memory (the child's maximum resident set).
//
// usage: startup_bench [rounds]   (CADENZO and MINIMAL_WINDOW override the programs' paths)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 1000;

struct Run {
    double ms = 0;          // start to "first-paint"
    long maxRssKb = 0;      // the child's peak resident set
    bool ok = false;
};

void WriteWav(const fs::path& path) {
    // 0.1 s of 8 kHz mono silence: enough for the engine to open and read the format.
    const uint32_t frames = 800, data = frames * 2;
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(data);
    std::string zeros(data, '\0');
    f.write(zeros.data(), zeros.size());
}

// A home folder whose default playlist lists 1,000 tracks.
void MakeHome(const fs::path& home) {
    fs::create_directories(home / "music");
    std::ofstream m3u(home / "Cadenzo.m3u");
    m3u << "#EXTM3U\n";
    for (int i = 0; i < kEntries; ++i) {
        const fs::path track = home / "music" / ("Track " + std::to_string(i) + ".wav");
        WriteWav(track);
        m3u << "#EXTINF:0,Track " << i << "\n" << track.string() << "\n";
    }
}

Run Start(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    Run r;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    for (const auto& e : env) envStore.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    const auto t0 = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return r;
    }
    std::string seen;
    char buf[512];
    while (seen.find("first-paint\n") == std::string::npos) {
        const ssize_t n = read(pipeFds[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
    }
    const auto t1 = Clock::now();
    r.ok = seen.find("first-paint\n") != std::string::npos;
    r.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    // Drain what else it says until it ends, then collect its peak memory.
    while (read(pipeFds[0], buf, sizeof buf) > 0) {
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.maxRssKb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r.ok = false;
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string BesideSelf(const char* name) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / name).string();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const char* cadenzoEnv = std::getenv("CADENZO");
    const char* minimalEnv = std::getenv("MINIMAL_WINDOW");
    const std::string cadenzo = cadenzoEnv ? cadenzoEnv : BesideSelf("cadenzo");
    const std::string minimal = minimalEnv ? minimalEnv : BesideSelf("startup_minimal_window");
    const char* platform = std::getenv("BENCH_QPA_PLATFORM");

    char tmpl[] = "/tmp/tl-startup-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path work(tmpl);
    const fs::path home = work / "home";
    MakeHome(home);
    const std::string playlistCopy = (work / "Cadenzo.m3u").string();
    fs::copy_file(home / "Cadenzo.m3u", playlistCopy);

    const std::vector<std::string> common{"QT_QPA_PLATFORM=" + std::string(platform ? platform : "offscreen"),
                                          "TUNELUME_EXIT_AFTER_FIRST_PAINT=1"};
    std::vector<std::string> playerEnv = common;
    playerEnv.push_back("TUNELUME_HOME=" + home.string());
    playerEnv.push_back("TUNELUME_AUDIO=null");

    std::vector<double> playerMs, minimalMs;
    long playerRss = 0, minimalRss = 0;
    // One start of each to warm the file cache, not counted; then alternating rounds.
    for (int i = -1; i < rounds; ++i) {
        // Each run ends with the exit steps, which write the default playlist again: start every
        // run from the same list.
        fs::copy_file(playlistCopy, home / "Cadenzo.m3u", fs::copy_options::overwrite_existing);
        const Run p = Start(cadenzo, {}, playerEnv);
        const Run m = Start(minimal, {}, common);
        if (!p.ok || !m.ok) {
            std::fprintf(stderr, "startup_bench: a program did not paint (player %d, minimal %d)\n", p.ok, m.ok);
            fs::remove_all(work);
            return 1;
        }
        if (i < 0) continue;
        playerMs.push_back(p.ms);
        minimalMs.push_back(m.ms);
        playerRss = std::max(playerRss, p.maxRssKb);
        minimalRss = std::max(minimalRss, m.maxRssKb);
    }
    fs::remove_all(work);

    const double pm = Median(playerMs), mm = Median(minimalMs);
    std::printf("start to first paint, median of %d (default playlist of %d entries):\n", rounds, kEntries);
    std::printf("  cadenzo          %8.1f ms   peak memory %6ld KiB\n", pm, playerRss);
    std::printf("  minimal Qt window %7.1f ms   peak memory %6ld KiB\n", mm, minimalRss);
    std::printf("  ratio %.2f (goal <= 1.5)\n", mm > 0 ? pm / mm : 0.0);
    return 0;
}
