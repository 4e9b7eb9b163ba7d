#include "platform/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tl {

namespace {

constexpr int kCapSysNice = 23;

pid_t ThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

bool HasCapSysNice() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return false;
    char line[256];
    unsigned long long caps = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "CapEff:", 7) == 0) {
            found = std::sscanf(line + 7, "%llx", &caps) == 1;
            break;
        }
    }
    std::fclose(f);
    return found && (caps >> kCapSysNice & 1u) != 0;
}

// Without CAP_SYS_NICE a thread may lower its nice value only down to 20 - RLIMIT_NICE (so not
// at all with the usual limit of 0); raising it is always allowed.
int LowestAllowedNice() {
    if (HasCapSysNice()) return -20;
    struct rlimit rl {};
    if (getrlimit(RLIMIT_NICE, &rl) != 0) return 20;
    if (rl.rlim_cur == RLIM_INFINITY) return -20;
    return std::max(-20, 20 - static_cast<int>(std::min<rlim_t>(rl.rlim_cur, 40)));
}

}  // namespace

int NiceForLevel(int level) {
    static const int kNice[8] = {-15, -10, -5, 0, 5, 10, 15, 19};
    return kNice[std::clamp(level, 0, 7)];
}

NiceControl SystemNiceControl() {
    NiceControl c;
    c.current = [] {
        errno = 0;
        const int n = getpriority(PRIO_PROCESS, static_cast<id_t>(ThreadId()));
        return errno != 0 ? 0 : n;
    };
    c.set = [](int nice) { return setpriority(PRIO_PROCESS, static_cast<id_t>(ThreadId()), nice) == 0; };
    // The rights do not change while the program runs: asked once, not at every seek.
    c.lowestAllowed = [] {
        static const int lowest = LowestAllowedNice();
        return lowest;
    };
    return c;
}

int ApplyThreadPriority(int level, const NiceControl& control) {
    const int now = control.current();
    const int target = NiceForLevel(level);
    if (target == now) return now;
    const int lowest = control.lowestAllowed();
    int want = target;
    if (target > now) {
        // Lowering: only when the thread could be raised back to where it is now.
        if (lowest > now) return now;
    } else {
        want = std::max(target, lowest);
        if (want >= now) return now;
    }
    return control.set(want) ? want : now;
}

void SetCurrentThreadPriority(int level) {
    static const NiceControl control = SystemNiceControl();
    (void)ApplyThreadPriority(level, control);
}

}  // namespace tl
