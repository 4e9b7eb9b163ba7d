// The command-list reader over whatever a stranger may write to the player's socket: it must
// answer with "more", "good" or "refused" without reading past the bytes, and what it takes as
// good must be a list the writer gives back unchanged.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "shell/CommandListMessage.h"

using tl::CommandListStatus;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const tl::CommandListFrame f = tl::DecodeCommandList(bytes);
    if (f.status != CommandListStatus::Complete) {
        if (!f.paths.empty() || f.frameBytes != 0) __builtin_trap();
        // Refused stays refused however much follows; "more" stays "more" with nothing added.
        if (f.status == CommandListStatus::Refused) {
            std::vector<uint8_t> longer(bytes.begin(), bytes.end());
            longer.resize(size + 4096, 0);
            if (tl::DecodeCommandList(longer).status != CommandListStatus::Refused) __builtin_trap();
        }
        return 0;
    }
    if (f.frameBytes > size || f.frameBytes < tl::kCommandListHeaderBytes + 4) __builtin_trap();
    if (f.frameBytes > tl::kCommandListHeaderBytes + tl::kMaxCommandListBytes) __builtin_trap();
    for (const auto& p : f.paths)
        if (p.empty() || p.find(u'\0') != std::u16string::npos) __builtin_trap();
    // Only the frame counts: what follows it changes nothing, and a cut frame waits for more.
    const tl::CommandListFrame exact = tl::DecodeCommandList(bytes.first(f.frameBytes));
    if (exact.status != CommandListStatus::Complete || exact.paths != f.paths) __builtin_trap();
    for (size_t cut : {size_t{0}, size_t{4}, tl::kCommandListHeaderBytes, f.frameBytes - 1})
        if (tl::DecodeCommandList(bytes.first(cut)).status != CommandListStatus::Incomplete) __builtin_trap();
    // What was read, written again, reads back the same.
    const std::vector<uint8_t> again = tl::EncodeCommandList(f.paths);
    if (again.empty() || again.size() > f.frameBytes) __builtin_trap();
    const tl::CommandListFrame back = tl::DecodeCommandList(again);
    if (back.status != CommandListStatus::Complete || back.paths != f.paths) __builtin_trap();
    return 0;
}
