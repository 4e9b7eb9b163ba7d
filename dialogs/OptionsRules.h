#pragma once
// The number rules of the "Decoder" and "Streaming" pages: what a step of an up-down arrow makes
// of the number in its edit, and what OK stores from a typed number. Pure functions, so the rules
// are tested apart from the widgets. `up` is the arrow that makes the number larger.
#include <algorithm>
#include <cstdint>

namespace tl {

// Output buffer length in ms: 50 a step, up to 5000, down to no less than 20.
constexpr int32_t BufferLengthStep(int32_t ms, bool up) {
    if (up) return ms >= 4950 ? 5000 : ms + 50;
    return std::max(ms - 50, 20);
}
constexpr int32_t BufferLengthToStore(int32_t typed) { return std::clamp(typed, 20, 5000); }

// Output prebuffer in percent: 5 a step, up to 100; a step down from below 6 gives 0.
constexpr int32_t PrebufferStep(int32_t percent, bool up) {
    if (up) return percent >= 95 ? 100 : percent + 5;
    return percent < 6 ? 0 : percent - 5;
}
constexpr int32_t PrebufferToStore(int32_t typed) { return std::clamp(typed, 0, 100); }

// The stream buffers are stored in 2 KB blocks and shown in KB, so the page shows twice the
// stored number and steps by 2: up to 1024, down to no less than 4.
constexpr int32_t StreamKbShown(int32_t blocks) { return blocks * 2; }
constexpr int32_t StreamKbStep(int32_t kb, bool up) {
    if (up) return kb >= 1022 ? 1024 : kb + 2;
    return std::max(kb - 2, 4);
}
// A typed number of 3 KB or less is no buffer at all: the stored value stays as it was.
constexpr int32_t StreamBlocksToStore(int32_t typedKb, int32_t storedBlocks) {
    if (typedKb <= 3) return storedBlocks;
    return std::clamp(typedKb, 4, 1024) / 2;
}

}  // namespace tl
