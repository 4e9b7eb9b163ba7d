/*
 * Installs the process's signal handling; the interrupt and terminate handlers share one atomic
 * flag that is never cleared here.
 */
#include "shell/ExitSignals.h"

#include <csignal>

namespace tl {

namespace {

std::atomic<bool> g_exitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnExitSignal(int) { g_exitRequested.store(true, std::memory_order_relaxed); }

}  // namespace

std::atomic<bool>& ExitRequested() { return g_exitRequested; }

void InstallExitSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnExitSignal;
    sigemptyset(&sa.sa_mask);
    // Restartable system calls resume after the handler instead of failing with EINTR, so the loop
    // has to poll the flag.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace tl
