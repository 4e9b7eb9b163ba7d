/*
 * Builds and reads the framed path list, byte by byte so the host's byte order does not matter.
 * Encoding measures the payload first, since its length precedes it; decoding checks tag, length
 * and closing NULs in that order before any string is split out. One path "ab" is 3 units with its
 * NUL plus the closing one: 4 units, 8 payload bytes, a 16-byte frame.
 */
#include "shell/CommandListMessage.h"

#include "playlist/Playlist.h"

namespace tl {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChar(std::vector<uint8_t>& out, char16_t c) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
}

uint32_t GetU32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

std::vector<uint8_t> EncodeCommandList(const std::vector<std::u16string>& paths) {
    // Each string and its NUL, then the closing NUL; an empty list is two NULs, so the reader's
    // "ends in a double NUL" holds for every frame.
    size_t chars = 1;
    bool any = false;
    for (const auto& p : paths) {
        if (p.empty()) continue;
        chars += p.size() + 1;
        any = true;
    }
    // With no strings there is no string NUL to pair with the closing one, so a second is counted
    // here and written at the end; the two places must agree.
    if (!any) ++chars;
    if (chars * 2 > kMaxCommandListBytes) return {};

    std::vector<uint8_t> out;
    out.reserve(kCommandListHeaderBytes + chars * 2);
    PutU32(out, COMMAND_LIST_TAG);
    PutU32(out, static_cast<uint32_t>(chars * 2));
    for (const auto& p : paths) {
        if (p.empty()) continue;
        for (char16_t c : p) PutChar(out, c);
        PutChar(out, 0);
    }
    PutChar(out, 0);
    if (!any) PutChar(out, 0);
    return out;
}

CommandListFrame DecodeCommandList(std::span<const uint8_t> bytes) {
    CommandListFrame f;
    // Four bytes are enough to judge the tag, so a wrong one is refused without waiting for the
    // rest of the header.
    if (bytes.size() >= 4 && GetU32(bytes, 0) != COMMAND_LIST_TAG) {
        f.status = CommandListStatus::Refused;
        return f;
    }
    if (bytes.size() < kCommandListHeaderBytes) return f;
    const uint32_t length = GetU32(bytes, 4);
    // Four bytes is the smallest payload, two NULs; this bound also keeps the look at the last two
    // units below in range.
    if (length > kMaxCommandListBytes || length < 4 || length % 2 != 0) {
        f.status = CommandListStatus::Refused;
        return f;
    }
    // The header is known to be there, so the subtraction cannot wrap. Too few payload bytes
    // leaves the status Incomplete.
    if (bytes.size() - kCommandListHeaderBytes < length) return f;

    std::u16string text(length / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t at = kCommandListHeaderBytes + 2 * i;
        text[i] = static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
    }
    if (text[text.size() - 1] != 0 || text[text.size() - 2] != 0) {
        f.status = CommandListStatus::Refused;
        return f;
    }
    f.status = CommandListStatus::Complete;
    f.frameBytes = kCommandListHeaderBytes + length;
    f.paths = SplitCommandList(text);
    return f;
}

}  // namespace tl
