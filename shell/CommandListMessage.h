#pragma once
// The message a second start hands to the running player: the absolute paths of its command line
// as a double-NUL UTF-16 list, framed for a byte stream as
//   tag (u32 LE, always COMMAND_LIST_TAG) | payload length in bytes (u32 LE) | payload (UTF-16LE).
// The payload is every string followed by one NUL, then one more NUL; an empty list ("just bring
// the window forward") is two NULs. The reader takes bytes from anyone who can reach the socket,
// so it refuses rather than guesses: another tag, a payload over kMaxCommandListBytes, an odd
// length or one without the closing double NUL.
//
// Toolkit-free: the Qt window carries the bytes, this file decides what they mean.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tl {

constexpr size_t kCommandListHeaderBytes = 8;
constexpr uint32_t kMaxCommandListBytes = 1u << 20;   // payload limit (1 MiB)

// The whole frame; empty when the paths do not fit under the limit. Empty strings are left out:
// a reader stops at the first one, so it would hide every path after it.
std::vector<uint8_t> EncodeCommandList(const std::vector<std::u16string>& paths);

enum class CommandListStatus {
    Incomplete,   // a prefix of a frame that may still be good: read more
    Complete,     // a good frame: paths holds its strings
    Refused,      // never a good frame, whatever follows: drop the sender
};

struct CommandListFrame {
    CommandListStatus status = CommandListStatus::Incomplete;
    size_t frameBytes = 0;                 // bytes the frame takes (Complete only)
    std::vector<std::u16string> paths;     // up to the first empty string
};

// Reads the frame at the start of `bytes` (what has arrived so far); anything after it is not
// looked at.
CommandListFrame DecodeCommandList(std::span<const uint8_t> bytes);

}  // namespace tl
