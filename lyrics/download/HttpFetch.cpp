/*
 * Runs one blocking GET on a libcurl handle made for that call and turns the outcome into a
 * FetchStatus. A Transfer on the stack is the state shared with the callbacks: OnBody fills its
 * body up to the limit, OnProgress polls its stop token. Afterwards HttpFetch looks at the
 * Transfer's flags before libcurl's code, because hitting the limit also comes back as an error.
 */
#include "lyrics/download/HttpFetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace tl {

namespace {

struct Transfer {
    std::string body;
    size_t maxBytes = 0;
    bool cutAtLimit = false;
    bool overLimit = false;
    std::stop_token stop;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Cannot wrap below zero, since body never grows past maxBytes. With a limit of 10, 8 bytes
    // held and 5 arriving, room is 2: two bytes are kept and the transfer ends. A body of exactly
    // 10 bytes is not over the limit.
    const size_t room = t.maxBytes - t.body.size();
    if (n <= room) {
        t.body.append(data, n);
        return n;
    }
    // Past the limit: keep what fits and end the transfer (a short count makes libcurl stop).
    t.body.append(data, room);
    t.overLimit = true;
    return 0;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes libcurl give up with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

void GlobalInit() {
    // Older libcurl builds cannot run this setup on two threads at once, and curl_easy_init would
    // start it unguarded.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

std::string AddressForTransport(std::string_view address) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(address.size());
    for (char ch : address) {
        // Unsigned, so that bytes from 0x80 up index kHex correctly: 0xC3 becomes "%C3". A '%'
        // passes through, so escapes already present are not doubled.
        const auto b = static_cast<unsigned char>(ch);
        if (b <= 0x20 || b >= 0x7F) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

FetchResult HttpFetch(const FetchRequest& request, std::stop_token stop) {
    FetchResult result;
    if (stop.stop_requested()) {
        result.status = FetchStatus::Cancelled;
        return result;
    }
    GlobalInit();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return result;
    CURL* c = easy.get();

    Transfer t;
    t.maxBytes = request.maxBytes;
    t.cutAtLimit = request.cutAtLimit;
    t.stop = stop;

    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const char* h : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
        // On failure the old list is untouched and still owned by headers. On success the returned
        // head may be the same pointer, so ownership is released before the reset, which would
        // otherwise free the list just grown.
        curl_slist* grown = curl_slist_append(headers.get(), h);
        if (!grown) return result;
        (void)headers.release();
        headers.reset(grown);
    }

    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
    // libcurl keeps only the pointer to this list, so headers must outlive the transfer.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // Direct access: the lyrics services are reached without the environment's proxy.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    // A hostile answer may name any address; only web addresses are ever fetched.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for timeouts, which is unsafe with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    // A server that stalls is given up after a minute; the user can stop sooner.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // Without this libcurl never calls OnProgress, and a stop would go unseen.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.httpCode);
    result.body = std::move(t.body);

    if (t.overLimit) {
        result.cut = true;
        if (!t.cutAtLimit) {
            result.status = FetchStatus::TooLarge;
            result.body.clear();
            return result;
        }
    } else if (code == CURLE_ABORTED_BY_CALLBACK || stop.stop_requested()) {
        result.status = FetchStatus::Cancelled;
        return result;
    } else if (code != CURLE_OK) {
        result.status = FetchStatus::ConnectFailed;
        return result;
    }
    result.status = (result.httpCode >= 200 && result.httpCode < 300) ? FetchStatus::Ok : FetchStatus::HttpError;
    return result;
}

}  // namespace tl
