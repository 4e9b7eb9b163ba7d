#pragma once
// Waits for GoogleTest programs with a Qt application: the event loop runs while they wait, so
// posted signals, timers and replies from the same thread arrive.
#include <functional>

namespace tl::test {

// Runs the event loop until `done` holds (true) or the time is up (false).
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000);
// Runs the event loop for about `ms` milliseconds.
void RunFor(int ms);

}  // namespace tl::test
