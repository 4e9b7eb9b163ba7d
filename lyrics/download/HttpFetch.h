#pragma once
// One HTTP GET through libcurl, for the lyrics services: direct access (no proxy from the
// environment), nothing taken from a cache, http and https only (also after a redirect), the
// body kept in memory up to a limit.
//
// Thread rule: runs on whatever thread calls it (the dialog's worker) and blocks until the answer
// is in, the transfer failed or the stop token was triggered; a stop is seen within about a
// second, while connecting too. Safe to call from several threads at once.
#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>

namespace tl {

enum class FetchStatus {
    Ok,              // a 2xx answer, whole (or cut at the limit when cutAtLimit is set)
    ConnectFailed,   // no connection, a broken transfer, a refused address
    HttpError,       // an answer whose status is not 2xx (libcurl calls a 404 a success)
    TooLarge,        // the body passed maxBytes and cutAtLimit was not set
    Cancelled,       // the stop token was triggered
};

struct FetchRequest {
    std::string url;         // bytes as sent; see AddressForTransport
    std::string userAgent;
    size_t maxBytes = 1u << 20;
    bool cutAtLimit = false; // true: a longer body is cut at maxBytes and still counts as Ok
};

struct FetchResult {
    FetchStatus status = FetchStatus::ConnectFailed;
    long httpCode = 0;       // the last answer's status, 0 when none came
    bool cut = false;        // the body was cut at maxBytes
    std::string body;
};

FetchResult HttpFetch(const FetchRequest& request, std::stop_token stop = {});

// libcurl refuses addresses holding control characters, spaces or bytes above 0x7E; those bytes
// become %XX here so that an address taken as it stands (a search address ending in a line
// break) is still sent. Everything else passes unchanged.
std::string AddressForTransport(std::string_view address);

}  // namespace tl
