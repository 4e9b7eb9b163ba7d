// The head of a station's answer, as received so far: any bytes, any length. Also the redirect
// target and the station playlist reader over the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "stream/ResponseHead.h"
#include "stream/StationPlaylist.h"
#include "stream/StreamUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const tl::ResponseHead h = tl::ParseResponseHead(bytes);
    if (h.status != tl::ResponseHead::kIncomplete && h.status != tl::ResponseHead::kBad) {
        if (h.headBytes > size || h.headBytes > tl::kMaxResponseHead) __builtin_trap();
        if (h.name.size() > tl::kMaxStationText || h.genre.size() > tl::kMaxStationText) __builtin_trap();
        const std::string to = tl::RedirectUrl("http://station.example:8000/live", h.location);
        tl::StreamTarget t;
        if (!to.empty() && !tl::IsStreamUrl(to)) __builtin_trap();
        tl::ResolveStreamTarget(to, "", t);
        const auto kind = tl::StationPlaylistKindOf(h.contentType, to);
        for (const std::string& u : tl::StationPlaylistUrls(kind, bytes.substr(h.headBytes)))
            if (!tl::IsStreamUrl(u)) __builtin_trap();
    }
    tl::StreamTarget t;
    tl::ResolveStreamTarget(bytes, "proxy.example:3128", t);
    return 0;
}
