#pragma once
// Thread priorities on the handheld's scale: 0 time-critical ... 7 idle, 3 normal.
// Best effort: without the right to raise priority the call raises as far as it may. Since Linux
// lets an unprivileged thread lower its priority but not raise it back, a thread is never lowered
// to where it could not return: a decode thread that drops below normal while it prefills must
// come back once playback runs.
#include <functional>

namespace tl {

void SetCurrentThreadPriority(int level);

// The nice value a level maps to (-15 .. 19; 3 is 0).
int NiceForLevel(int level);

// The operating system's side of a priority change, replaceable in tests.
struct NiceControl {
    std::function<int()> current;          // nice of the calling thread
    std::function<bool(int)> set;          // false when refused
    std::function<int()> lowestAllowed;    // lowest nice it may go down to (20: none below now)
};
NiceControl SystemNiceControl();

// The nice value the thread ends with: the level's, except that a lowering is skipped when the
// thread could not come back to where it is now, and a raise stops at what it may reach.
int ApplyThreadPriority(int level, const NiceControl& control);

}  // namespace tl
