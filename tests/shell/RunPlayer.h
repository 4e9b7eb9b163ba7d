#pragma once
// Runs the cadenzo binary the way a script does: its own TUNELUME_HOME, a WAV file device in fast
// mode, standard output read line by line. A run can be ended with a signal once its output shows
// what the test waits for.
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Tick.h"
#include "tests/support/Wav.h"

namespace tl::test {

struct RunResult {
    std::vector<std::string> lines;   // standard output
    std::string errors;               // standard error
    int status = -1;                  // exit status, or 128 + signal when killed by one
    bool timedOut = false;
};

struct RunOptions {
    std::vector<std::string> args;
    std::string home;                      // TUNELUME_HOME
    std::string workDir;                   // empty: this process's
    // Called with the lines so far; returns a signal to send (0: none).
    std::function<int(const std::vector<std::string>&)> signalWhen;
    uint32_t timeoutMs = 30000;
    std::string binary;                    // empty: the build's cadenzo
};

inline RunResult RunPlayer(const RunOptions& o) {
    RunResult r;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return r;
    // Everything the child needs is made before the fork: only exec-safe calls happen after it.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view v = *e;
        if (v.rfind("TUNELUME_HOME=", 0) == 0 || v.rfind("TUNELUME_AUDIO=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0) continue;
        env.emplace_back(v);
    }
    env.push_back("TUNELUME_HOME=" + o.home);
    env.push_back("TUNELUME_AUDIO=null");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string bin = o.binary.empty() ? std::string(CADENZO_BIN) : o.binary;
    std::vector<std::string> args = o.args;
    std::vector<char*> argv;
    argv.push_back(bin.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]); close(out[1]); close(err[0]); close(err[1]);
        if (!o.workDir.empty() && chdir(o.workDir.c_str()) != 0) _exit(126);
        execve(bin.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    std::string partial;
    bool signalled = false;
    const uint32_t start = TickCount();
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (TickCount() - start > o.timeoutMs) {
            r.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, 50) < 0) break;
        for (auto& f : fds) {
            if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(f.fd, buf, sizeof buf);
            if (n <= 0) {
                close(f.fd);
                f.fd = -1;
                --open;
                continue;
            }
            if (f.fd == err[0]) {
                r.errors.append(buf, static_cast<size_t>(n));
                continue;
            }
            partial.append(buf, static_cast<size_t>(n));
            size_t nl;
            while ((nl = partial.find('\n')) != std::string::npos) {
                r.lines.push_back(partial.substr(0, nl));
                partial.erase(0, nl + 1);
            }
            if (!signalled && o.signalWhen) {
                if (int sig = o.signalWhen(r.lines)) {
                    kill(pid, sig);
                    signalled = true;
                }
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// A 16-bit stereo 44.1 kHz WAV file of a quiet tone, ms long.
inline void WriteWav(const std::string& path, int ms, int hz = 440) {
    const uint32_t frames = static_cast<uint32_t>(44100LL * ms / 1000);
    Bytes data;
    data.reserve(frames * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        int16_t s = static_cast<int16_t>(((i * static_cast<uint32_t>(hz) * 2 / 44100) % 2) ? 3000 : -3000);
        PutU16(data, static_cast<uint16_t>(s));
        PutU16(data, static_cast<uint16_t>(s));
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteBytes(path, PcmWav(2, 44100, 16, data));
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A registry file holding the given main-key values ("Name"=dword:... lines).
inline void WriteRegistry(const std::string& home, const std::vector<std::string>& values) {
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\n";
    for (const auto& v : values) text += v + "\n";
    WriteText(home + "/registry.reg", text + "\n");
}

inline size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    size_t n = 0;
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace tl::test
