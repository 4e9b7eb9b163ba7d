#pragma once
// The head of a station's answer (HTTP or ICY status line and headers), parsed from the bytes
// received so far. Pure function, any thread; bounded work for any input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tl {

// The head must end within this many bytes (the rest of a 2 KB receive buffer).
constexpr size_t kMaxResponseHead = 2047;
// Station texts are cut to this many bytes.
constexpr size_t kMaxStationText = 256;

struct ResponseHead {
    enum Status {
        kIncomplete,   // no end of head yet: receive more (unless kMaxResponseHead is reached)
        kBad,          // no status code, or an answer that is neither audio nor a redirect
        kAudio,        // 200
        kRedirect,     // 301, 302, 303, 307, 308 (location may still be empty)
    };
    Status status = kIncomplete;
    int code = 0;
    size_t headBytes = 0;           // bytes of the head including the blank line
    std::string location;
    std::string name, genre, url;   // station headers ("ice-" wins over "icy-")
    bool stationHeaders = false;    // any of the three arrived
    uint32_t metaInterval = 0;      // "icy-metaint"; 0 = no metadata
    std::string contentType;        // lower case, parameters cut off
};

// Reads the status code the way " %*s %d" does (HTTP/1.x and ICY status lines alike) as soon as
// the first line has come, and the headers once the blank line has. Header names are matched
// without regard to case at the start of a line.
ResponseHead ParseResponseHead(std::string_view received);

}  // namespace tl
