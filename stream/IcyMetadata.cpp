/*
 * Separates a station's in-band metadata from its audio and makes the title text usable as UTF-16.
 * Strip is a state machine held in two counters: metadata bytes pending, audio bytes pending, or
 * both zero, which means the next byte is a length byte. The counters outlive the call, so an
 * audio run or a block may be spread over several chunks. The two text functions keep no state:
 * one cuts the title out of a block, the other decodes raw bytes.
 */
#include "stream/IcyMetadata.h"

#include <algorithm>
#include <cstring>

#include "platform/Text.h"

namespace tl {

// The callback set through OnBlock survives a restart; the counters and both stored blocks do not.
void IcyMetaStripper::Restart(uint32_t interval) {
    interval_ = interval;
    audioLeft_ = interval;
    metaLeft_ = 0;
    block_.clear();
    last_.clear();
}

// With an interval of 4, the bytes "abcd", 0x01, 16 metadata bytes, "ef" leave "abcdef" at the
// front and return 6, with audioLeft_ at 2 for the next call.
size_t IcyMetaStripper::Strip(uint8_t* data, size_t n) {
    if (interval_ == 0) return n;
    size_t r = 0;
    size_t w = 0;
    while (r < n) {
        if (metaLeft_ > 0) {
            const size_t take = std::min(metaLeft_, n - r);
            block_.append(reinterpret_cast<const char*>(data + r), take);
            r += take;
            metaLeft_ -= take;
            if (metaLeft_ == 0) {
                audioLeft_ = interval_;
                // The callback's view points into last_, so it holds only until the next block
                // completes or Restart runs.
                last_.swap(block_);
                block_.clear();
                if (onBlock_) onBlock_(last_);
            }
        } else if (audioLeft_ > 0) {
            const size_t take = static_cast<size_t>(std::min<uint64_t>(audioLeft_, n - r));
            // Source and target can overlap, hence memmove; until the first metadata byte of a
            // call both indexes are equal and nothing needs moving.
            if (w != r) std::memmove(data + w, data + r, take);
            w += take;
            r += take;
            audioLeft_ -= take;
        } else {
            // The length byte; a zero one announces no block (nothing changed).
            metaLeft_ = 16u * data[r++];
            // Without this reload the following audio byte would be taken for another length byte.
            if (metaLeft_ == 0) audioLeft_ = interval_;
            else block_.reserve(kMaxIcyBlock);
        }
    }
    return w;
}

std::optional<std::string> ParseStreamTitle(std::string_view block) {
    block = block.substr(0, block.find('\0'));
    constexpr std::string_view kKey = "StreamTitle='";
    const size_t at = block.find(kKey);
    if (at == std::string_view::npos) return std::nullopt;
    const size_t start = at + kKey.size();
    // The first "';" ends the title, so 'Rock 'n' Roll'; gives Rock 'n' Roll.
    const size_t end = block.find("';", start);
    if (end == std::string_view::npos) return std::nullopt;
    std::string title(block.substr(start, end - start));
    for (char& c : title)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return title;
}

namespace {

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t more = 0;
        uint32_t cp = 0;
        if (c < 0x80) { ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) { more = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { more = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { more = 3; cp = c & 0x07; }
        else return false;
        // A sequence cut off by the end of the text is invalid, and this keeps s[i + k] in range.
        if (i + more >= s.size()) return false;
        for (size_t k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

}  // namespace

std::u16string StationTextToUtf16(std::string_view bytes, size_t maxChars) {
    std::u16string text = IsValidUtf8(bytes) ? Utf8ToUtf16(bytes) : SystemToUtf16(bytes);
    if (text.size() > maxChars) {
        size_t n = maxChars;
        // A high surrogate left at the cut would have lost its partner, so the result is then one
        // unit shorter than maxChars.
        if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
        text.resize(n);
    }
    return text;
}

}  // namespace tl
