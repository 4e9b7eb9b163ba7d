// The ICY metadata stripper fed in fuzzer-chosen pieces: the first bytes choose the interval and
// how the rest is split. Whatever the split, the audio kept and the blocks completed must be the
// same as when the whole stream comes in one piece, and every block holds at most 4080 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "stream/IcyMetadata.h"

namespace {

struct Result {
    std::string audio;
    std::vector<std::string> blocks;
};

Result Run(uint32_t interval, const std::string& stream, const std::vector<size_t>& pieces) {
    Result r;
    tl::IcyMetaStripper s(interval);
    s.OnBlock([&](std::string_view b) {
        if (b.empty() || b.size() > tl::kMaxIcyBlock) __builtin_trap();
        r.blocks.emplace_back(b);
        (void)tl::ParseStreamTitle(b);
        if (auto t = tl::ParseStreamTitle(b)) (void)tl::StationTextToUtf16(*t, 259);
    });
    std::string copy = stream;
    size_t at = 0;
    size_t i = 0;
    while (at < copy.size()) {
        const size_t n = std::min(pieces.empty() ? copy.size() : pieces[i++ % pieces.size()], copy.size() - at);
        const size_t kept = s.Strip(reinterpret_cast<uint8_t*>(copy.data() + at), n);
        if (kept > n) __builtin_trap();
        r.audio.append(copy, at, kept);
        at += n;
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // Small intervals reach every state quickly; 0 means no metadata.
    const uint32_t interval = data[0] % 64;
    const size_t splits = data[1] % 16;
    data += 2;
    size -= 2;
    std::vector<size_t> pieces;
    for (size_t k = 0; k < splits && size > 0; ++k) {
        pieces.push_back(1 + data[0] * 17u % 5000u);
        ++data;
        --size;
    }
    const std::string stream(reinterpret_cast<const char*>(data), size);
    const Result whole = Run(interval, stream, {});
    const Result split = Run(interval, stream, pieces);
    if (whole.audio != split.audio || whole.blocks != split.blocks) __builtin_trap();
    if (interval == 0 && whole.audio != stream) __builtin_trap();
    return 0;
}
