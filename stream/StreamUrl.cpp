/*
 * Splits a stream address by hand into what a connection and its request line need.
 * ResolveStreamTarget checks the scheme, cuts out the authority and has SplitHostPort part host
 * from port, a second time for the proxy if there is one. RedirectUrl turns a Location into an
 * address that can be resolved the same way. Nothing is kept between calls.
 */
#include "stream/StreamUrl.h"

#include <charconv>

namespace tl {

namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

// "host[:port]" up to the first "/" (or the end). IPv6 literals come in brackets.
bool SplitHostPort(std::string_view authority, int defaultPort, std::string& host, int& port) {
    port = defaultPort;
    std::string_view rest;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = std::string(authority.substr(1, close - 1));
        rest = authority.substr(close + 1);
    } else {
        // An IPv6 literal without brackets fails: fe80::1 is cut at its first colon, and the ":1"
        // left after it is no number.
        const size_t colon = authority.find(':');
        host = std::string(authority.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
    }
    if (host.empty()) return false;
    if (!rest.empty()) {
        if (rest.front() != ':') return false;
        rest.remove_prefix(1);
        // A colon without digits keeps the default port, as a scanf that parsed no number would.
        if (!rest.empty()) {
            int p = 0;
            auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), p);
            // The whole rest must be digits, so 80x fails just as 0 and 65536 do.
            if (ec != std::errc() || end != rest.data() + rest.size() || p < 1 || p > 65535) return false;
            port = p;
        }
    }
    return true;
}

}  // namespace

bool IsStreamUrl(std::string_view url) {
    return url.substr(0, kHttp.size()) == kHttp || url.substr(0, kHttps.size()) == kHttps;
}

bool IsStreamUrl(std::u16string_view url) {
    std::string ascii;
    // A plain cast would make U+0168 an "h"; "?" matches no scheme. Eight units are enough for the
    // longer prefix.
    for (size_t i = 0; i < url.size() && i < kHttps.size(); ++i)
        ascii.push_back(url[i] < 0x80 ? static_cast<char>(url[i]) : '?');
    return IsStreamUrl(std::string_view(ascii));
}

bool ResolveStreamTarget(std::string_view url, std::string_view proxy, StreamTarget& out) {
    out = StreamTarget{};
    if (!IsStreamUrl(url)) return false;
    const bool https = url.substr(0, kHttps.size()) == kHttps;
    std::string_view rest = url.substr(https ? kHttps.size() : kHttp.size());
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    // Nothing after the host belongs to it: a query or fragment without a path starts the path.
    if (const size_t q = authority.find_first_of("?#"); q != std::string_view::npos) authority = authority.substr(0, q);
    std::string host;
    int port = 0;
    if (!SplitHostPort(authority, https ? 443 : 80, host, port)) return false;
    // Set before the proxy is looked at, so the Host header names the station either way.
    out.hostLine = host;

    if (!proxy.empty()) {
        if (https) return false;
        if (proxy.substr(0, kHttp.size()) == kHttp) proxy.remove_prefix(kHttp.size());
        proxy = proxy.substr(0, proxy.find('/'));
        if (!SplitHostPort(proxy, 80, out.host, out.port)) return false;
        out.path = std::string(url);
        return true;
    }
    out.host = std::move(host);
    out.port = port;
    out.tls = https;
    // authority is a prefix of rest, so the path starts right behind it: "h?x=1" leaves "?x=1",
    // which is sent as "/?x=1".
    std::string_view path = rest.substr(authority.size());
    if (path.empty() || path.front() != '/') out.path = "/" + std::string(path);
    else out.path = std::string(path);
    return true;
}

std::string RedirectUrl(std::string_view from, std::string_view location) {
    while (!location.empty() && location.front() == ' ') location.remove_prefix(1);
    if (IsStreamUrl(location)) return std::string(location);
    if (location.empty() || location.front() != '/' || !IsStreamUrl(from)) return {};
    const size_t schemeEnd = from.find("://") + 3;
    // The search starts behind "://", or the scheme's own slashes would match. From h:8000/a, a
    // Location of /b gives h:8000/b.
    const size_t pathStart = from.find('/', schemeEnd);
    return std::string(from.substr(0, pathStart)) + std::string(location);
}

}  // namespace tl
