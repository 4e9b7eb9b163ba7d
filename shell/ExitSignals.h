#pragma once
// SIGINT and SIGTERM close the player the way closing its window does: the handler only raises a
// flag, and the front end's loop runs the exit steps when it sees it. SIGPIPE is ignored so that a
// closed standard output cannot end the program before its exit steps.
#include <atomic>

namespace tl {

void InstallExitSignals();
// The flag the handlers raise (lock-free, so safe to set from a signal handler).
std::atomic<bool>& ExitRequested();

}  // namespace tl
