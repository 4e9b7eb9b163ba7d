#include "sources/mpeg/MpegTags.h"

#include <algorithm>
#include <cstring>

namespace tl {
namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// A file with more tags in a row than this is not worth reading further as tags.
constexpr int kMaxLeadingTags = 64;

bool ReadAt(FileReader& file, int64_t at, uint8_t* buf, uint32_t count, uint32_t& got) {
    got = 0;
    return file.Seek(at, FileReader::kBegin) == at && file.Read(buf, count, got);
}

}  // namespace

int64_t Id3v2TagBytes(std::span<const uint8_t> head) {
    if (head.size() < kId3v2HeaderBytes) return 0;
    const uint8_t* b = head.data();
    if (std::memcmp(b, "ID3", 3) != 0) return 0;
    // Version and revision are never 0xFF; the size is four 7-bit (syncsafe) bytes.
    if (b[3] == 0xFF || b[4] == 0xFF) return 0;
    if ((b[6] | b[7] | b[8] | b[9]) & 0x80) return 0;
    const int64_t body = (int64_t{b[6]} << 21) | (int64_t{b[7]} << 14) | (int64_t{b[8]} << 7) | b[9];
    // The footer flag exists from version 4 on; earlier versions use bit 4 for nothing.
    const bool footer = b[3] >= 4 && (b[5] & 0x10) != 0;
    return kId3v2HeaderBytes + body + (footer ? kId3v2HeaderBytes : 0);
}

int64_t TrailingTagBytes(std::span<const uint8_t> tail, int64_t fileSize) {
    const int64_t n = static_cast<int64_t>(tail.size());
    int64_t tags = 0;
    if (n >= 128 && fileSize >= 128 && std::memcmp(tail.data() + n - 128, "TAG", 3) == 0) tags = 128;
    // An APE footer ends right before the ID3v1 tag, or at the end of the file.
    if (n - tags >= 32) {
        const uint8_t* footer = tail.data() + n - tags - 32;
        if (std::memcmp(footer, "APETAGEX", 8) == 0) {
            // The size counts the items and the footer; bit 31 of the flags says a header of the
            // same 32 bytes comes in front of the items.
            const int64_t size = Le32(footer + 12);
            const bool header = (Le32(footer + 20) & 0x80000000u) != 0;
            if (size >= 32) tags += size + (header ? 32 : 0);
        }
    }
    return std::min(tags, std::max<int64_t>(fileSize, 0));
}

bool FindAudioSpan(FileReader& file, MpegAudioSpan& out) {
    out = MpegAudioSpan{};
    const int64_t size = file.Size();
    if (size < 0) return false;
    int64_t begin = 0;
    for (int i = 0; i < kMaxLeadingTags && begin < size; ++i) {
        uint8_t head[kId3v2HeaderBytes];
        uint32_t got = 0;
        if (!ReadAt(file, begin, head, sizeof head, got)) return false;
        const int64_t tag = Id3v2TagBytes(std::span<const uint8_t>(head, got));
        if (tag == 0) break;
        begin += tag;
    }
    begin = std::min(begin, size);

    const int64_t tailBytes = std::min<int64_t>(size - begin, kTailTagBytes);
    uint8_t tail[kTailTagBytes];
    uint32_t got = 0;
    if (tailBytes > 0 && !ReadAt(file, size - tailBytes, tail, static_cast<uint32_t>(tailBytes), got)) return false;
    const int64_t trailing = TrailingTagBytes(std::span<const uint8_t>(tail, got), size);
    out.begin = begin;
    out.end = std::max(begin, size - trailing);
    return true;
}

}  // namespace tl
