#pragma once
// ICY in-band metadata: a station that was asked for it ("Icy-MetaData:1") and answered with an
// "icy-metaint" of M puts, after every M audio bytes, a length byte L and 16 x L bytes of
// metadata text ("StreamTitle='...';StreamUrl='...';", padded with NULs). The stripper takes the
// received bytes chunk by chunk, however they were split, removes the metadata in place and
// collects each block whole (up to 4080 bytes) before handing it on.
//
// Threads: one stripper per connection, used by the receive thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

// 16 x 255: the longest block a length byte can announce.
constexpr size_t kMaxIcyBlock = 16 * 255;

class IcyMetaStripper {
public:
    // interval: audio bytes between two blocks; 0 = the stream carries no metadata.
    explicit IcyMetaStripper(uint32_t interval = 0) { Restart(interval); }
    void Restart(uint32_t interval);

    // Called with every complete, non-empty block (without its length byte).
    void OnBlock(std::function<void(std::string_view block)> f) { onBlock_ = std::move(f); }

    // Removes the metadata from data[0..n) in place; returns how many audio bytes are left at the
    // front.
    size_t Strip(uint8_t* data, size_t n);

    // The last complete non-empty block; empty before the first.
    const std::string& LastBlock() const { return last_; }

private:
    uint32_t interval_ = 0;
    uint64_t audioLeft_ = 0;   // audio bytes before the next length byte
    size_t metaLeft_ = 0;      // bytes of the current block still to come
    std::string block_;        // the block being collected
    std::string last_;
    std::function<void(std::string_view)> onBlock_;
};

// The StreamTitle value of a block: what follows "StreamTitle='" up to the closing "';" (a
// quote or semicolon inside the title stays). The block counts as text up to its first NUL.
// Control characters become spaces. nullopt when the block has no complete StreamTitle.
std::optional<std::string> ParseStreamTitle(std::string_view block);

// Title bytes as the stations send them: UTF-8 when they are valid UTF-8, else the system code
// page. Cut to at most maxChars UTF-16 units without splitting a pair.
std::u16string StationTextToUtf16(std::string_view bytes, size_t maxChars);

}  // namespace tl
