#pragma once
// Stream addresses: which texts are stream URLs, and where a request for one goes (directly or
// through an HTTP proxy). Pure functions, any thread.
#include <string>
#include <string_view>

namespace tl {

// "http://" or "https://", exact case, at the start.
bool IsStreamUrl(std::u16string_view url);
bool IsStreamUrl(std::string_view url);

struct StreamTarget {
    std::string host;     // without port; brackets of an IPv6 literal removed
    int port = 80;
    bool tls = false;     // the connection itself speaks TLS ("https://" without a proxy)
    std::string path;     // what the request line asks for
    std::string hostLine; // the Host header's value (host alone, as the stations expect)
};

// Where a request for url goes. proxy: "host:port", optionally with "http://" in front; empty for
// a direct connection. Through a proxy the request path is the whole URL. An "https://" URL is
// never sent through a plain-text proxy in the clear: with a proxy it fails.
// False for an empty host, a port outside 1..65535 or a URL that is not a stream URL.
bool ResolveStreamTarget(std::string_view url, std::string_view proxy, StreamTarget& out);

// A redirect's Location against the URL that answered: an absolute stream URL stands as given,
// a path beginning with "/" keeps the scheme, host and port. Empty when neither.
std::string RedirectUrl(std::string_view from, std::string_view location);

}  // namespace tl
