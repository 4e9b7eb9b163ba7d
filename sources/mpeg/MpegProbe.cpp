#include "sources/mpeg/MpegProbe.h"

#include <cstring>

#include "engine/Types.h"
#include "sources/mpeg/MpegHeader.h"

namespace tl {
namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads in 512-byte windows; the last 3 bytes of a window start the next, so every position with
// at least 4 bytes behind it is tested exactly once.
int64_t FindSync(FileReader& file, int version, int layer) {
    constexpr uint32_t kWindow = 512;
    int64_t base = file.Seek(0, FileReader::kCurrent);
    if (base == FileReader::kSeekFailed) return FileReader::kSeekFailed;
    uint8_t window[kWindow];
    uint32_t filled = 0;
    uint32_t got = 0;
    if (!file.Read(window, kWindow, got)) return FileReader::kSeekFailed;
    filled = got;
    while (filled >= 4) {
        for (uint32_t i = 0; i + 4 <= filled; ++i) {
            if (!IsFrameSync(window + i)) continue;
            if (version != 0 && (HeaderVersion(window[i + 1]) != version || HeaderLayer(window[i + 1]) != layer))
                continue;
            const int64_t at = base + i;
            return file.Seek(at, FileReader::kBegin) == at ? at : FileReader::kSeekFailed;
        }
        std::memmove(window, window + filled - 3, 3);
        base += filled - 3;
        if (!file.Read(window + 3, kWindow - 3, got)) return FileReader::kSeekFailed;
        filled = 3 + got;
        if (got == 0) break;
    }
    return FileReader::kSeekFailed;
}

}  // namespace

bool IsMpegData(std::span<const uint8_t> head) {
    const size_t n = head.size();
    const uint8_t* b = head.data();
    if (n < 4) return false;
    if (std::memcmp(b, "ID3", 3) == 0) return true;
    if (std::memcmp(b, "RIFF", 4) == 0) {
        if (n < 12) return false;
        if (std::memcmp(b + 8, "RMP3", 4) == 0) return true;
        if (std::memcmp(b + 8, "WAVE", 4) != 0 || n < 22) return false;
        if (std::memcmp(b + 12, "fmt ", 4) != 0) return false;
        const uint16_t tag = Le16(b + 20);
        return tag == 0x55 || tag == 0x50;
    }
    for (size_t i = 0; i + 4 < n; ++i) {
        StreamFormat first;
        if (!ParseHeader(b + i, first)) continue;
        const size_t next = i + static_cast<size_t>(first.frameBytes);
        if (next + 4 >= n) continue;
        StreamFormat second;
        if (ParseHeader(b + next, second) && SameStream(first, second)) return true;
    }
    return false;
}

bool IsMpegFile(FileReader& file) {
    uint8_t head[kMpegProbeBytes];
    uint32_t got = 0;
    return file.Read(head, sizeof head, got) && IsMpegData(std::span<const uint8_t>(head, got));
}

bool IsMpegFile(const std::u16string& path) {
    FileReader reader;
    return reader.Open(path) && IsMpegFile(reader);
}

int64_t FindFrameSync(FileReader& file) { return FindSync(file, 0, 0); }

int64_t FindMatchingSync(FileReader& file, int version, int layer) {
    if (version < 1 || version > 3 || layer < 1 || layer > 3) return FileReader::kSeekFailed;
    return FindSync(file, version, layer);
}

}  // namespace tl
