#pragma once
// Thread priorities on the handheld's scale: 0 time-critical ... 7 idle, 3 normal.
// Best effort: without the right to raise priority the call quietly does nothing.
namespace tl {

void SetCurrentThreadPriority(int level);

}  // namespace tl
