/*
 * Carries out the two jobs of the lyrics dialog, searching and storing, as blocking calls that
 * keep no state between them. SearchLyrics trims the query and hands it to one of two services,
 * each of which turns its HTTP results into a SearchOutcome. DownloadLyrics then takes one of
 * those matches: an LRCLIB match already carries its text and needs no request, while the other
 * kind is fetched from its address. Requests go through Fetch, and a cancelled one ends the job at
 * once.
 */
#include "lyrics/download/LyricsDownload.h"

#include <cmath>

#include "lyrics/LyricsLookup.h"
#include "lyrics/download/HttpFetch.h"
#include "lyrics/download/LrclibService.h"
#include "lyrics/download/SearchService.h"
#include "platform/AtomicFile.h"
#include "platform/Text.h"

namespace tl {

namespace {

constexpr const char* kServiceAgent = "Tunelume (WindowsCE)";
constexpr const char* kLrclibAgent = "Tunelume (Linux; lyrics download)";

FetchResult Fetch(std::string url, const char* agent, size_t maxBytes, bool cut, std::stop_token stop) {
    FetchRequest r;
    // Escaping here covers both services. Addresses built with QueryEscape are not changed again,
    // since '%' is left alone.
    r.url = AddressForTransport(url);
    r.userAgent = agent;
    r.maxBytes = maxBytes;
    r.cutAtLimit = cut;
    return HttpFetch(r, stop);
}

SearchOutcome SearchService(const LyricsServiceConfig& config, const LyricsQuery& query, std::stop_token stop) {
    SearchOutcome out;
    std::u16string searchAddress = config.searchAddress;
    // A cached address saves the request for the base document. The base document is fetched with
    // cut set, so one over the limit is shortened and still used.
    if (searchAddress.empty()) {
        const FetchResult base = Fetch(PathToNative(BaseDocumentAddress(config.baseDocument)), kServiceAgent,
                                       kBaseDocumentMaxBytes, true, stop);
        if (base.status == FetchStatus::Cancelled) return {SearchStatus::Cancelled, {}, {}};
        if (base.status != FetchStatus::Ok || base.body.empty()) return {SearchStatus::ConnectFailed, {}, {}};
        // The whole body, not trimmed: a line break at its end stays in the address.
        searchAddress = PathFromNative(base.body);
        // Set as soon as it is known, so a search cancelled further down still hands the new
        // address back for caching.
        out.searchAddress = searchAddress;
    }
    const std::string request =
        BuildSearchRequest(searchAddress, query.singer, query.title, config.user, config.pass);
    const FetchResult answer = Fetch(request, kServiceAgent, kSearchAnswerMaxBytes, true, stop);
    if (answer.status == FetchStatus::Cancelled) {
        out.status = SearchStatus::Cancelled;
        return out;
    }
    if (answer.status != FetchStatus::Ok) {
        // The next search asks the base document again.
        out.status = SearchStatus::ConnectFailed;
        // An empty string, unlike nullopt, tells the caller to replace its cached address with
        // nothing. Leaving the optional unset would keep the address that just failed.
        out.searchAddress = std::u16string();
        return out;
    }
    out.matches = ParseSearchAnswer(answer.body);
    out.status = out.matches.empty() ? SearchStatus::NothingFound : SearchStatus::Found;
    return out;
}

SearchOutcome SearchLrclib(const LyricsServiceConfig& config, const LyricsQuery& query, std::stop_token stop) {
    SearchOutcome out;
    const std::u16string base = config.lrclibAddress.empty() ? std::u16string(kLrclibDefaultAddress) : config.lrclibAddress;
    std::vector<LyricsMatch> found;
    // The exact match by the track's signature first, when there is one to give.
    if (!query.singer.empty() && query.durationMs > 0) {
        // Rounds to the nearest second: 215499 ms gives 215 and 215500 ms gives 216.
        const int64_t seconds = (query.durationMs + 500) / 1000;
        const FetchResult exact =
            Fetch(LrclibGetUrl(base, query.title, query.singer, seconds), kLrclibAgent, kDownloadMaxBytes, false, stop);
        if (exact.status == FetchStatus::Cancelled) return {SearchStatus::Cancelled, {}, {}};
        // A failed connection ends the search here, without a second request. An HTTP error does
        // not: the wider search below may still find the track.
        if (exact.status == FetchStatus::ConnectFailed || exact.status == FetchStatus::TooLarge)
            return {SearchStatus::ConnectFailed, {}, {}};
        // A 404 is the service's "no such track"; a broken record counts as none.
        if (exact.status == FetchStatus::Ok)
            if (auto record = ParseLrclibRecord(exact.body)) found.push_back(std::move(*record));
    }
    const FetchResult list =
        Fetch(LrclibSearchUrl(base, query.title, query.singer), kLrclibAgent, kDownloadMaxBytes, false, stop);
    if (list.status == FetchStatus::Cancelled) return {SearchStatus::Cancelled, {}, {}};
    // An HTTP error on the list is forgiven when the exact match was found, which is then shown
    // alone, and a 404 means an empty list. A failed connection or an oversized answer fails the
    // search even with an exact match in hand.
    if (list.status == FetchStatus::ConnectFailed || list.status == FetchStatus::TooLarge ||
        (list.status == FetchStatus::HttpError && found.empty() && list.httpCode != 404))
        return {SearchStatus::ConnectFailed, {}, {}};
    if (list.status == FetchStatus::Ok) {
        if (auto records = ParseLrclibList(list.body)) {
            for (LyricsMatch& m : *records) {
                // The exact match is at the front of found and usually turns up in the list again.
                // With exact id 7 and a list of 7 and 3, the result is 7, 3. An id of 0 means none
                // was given, so such records are not compared.
                const bool again = m.lrclibId != 0 && !found.empty() && found.front().lrclibId == m.lrclibId;
                if (!again) found.push_back(std::move(m));
            }
        }
    }
    // Records with neither words nor the instrumental mark have nothing to offer.
    for (LyricsMatch& m : found)
        if (HasLyrics(m) || m.instrumental) out.matches.push_back(std::move(m));
    out.status = out.matches.empty() ? SearchStatus::NothingFound : SearchStatus::Found;
    return out;
}

}  // namespace

LyricsSource EffectiveSource(const LyricsServiceConfig& config) {
    // Every other combination falls back to LRCLIB, including the search service chosen without a
    // base document.
    if (config.source == LyricsSource::SearchService && !config.baseDocument.empty()) return LyricsSource::SearchService;
    return LyricsSource::Lrclib;
}

SearchOutcome SearchLyrics(const LyricsServiceConfig& config, const LyricsQuery& query, std::stop_token stop) {
    // A copy, because the texts are cut to the length limit before either service sees them.
    LyricsQuery q = query;
    if (q.title.size() > kTypedTextMaxChars) q.title.resize(kTypedTextMaxChars);
    if (q.singer.size() > kTypedTextMaxChars) q.singer.resize(kTypedTextMaxChars);
    if (q.title.empty()) return {SearchStatus::NoTitle, {}, {}};
    if (stop.stop_requested()) return {SearchStatus::Cancelled, {}, {}};
    return EffectiveSource(config) == LyricsSource::SearchService ? SearchService(config, q, stop)
                                                                   : SearchLrclib(config, q, stop);
}

DownloadOutcome DownloadLyrics(const LyricsMatch& match, const std::u16string& lrcPath, std::stop_token stop) {
    DownloadOutcome out;
    if (match.fromLrclib) {
        // The instrumental mark counts only when there is no text; a marked record that does carry
        // lyrics is stored like the others.
        if (match.instrumental && !HasLyrics(match)) return {DownloadStatus::Instrumental, {}};
        const std::optional<LyricsFileBytes> file = LrclibFile(match);
        if (!file) return {DownloadStatus::NoLyrics, {}};
        // The last point at which a stop counts: once the write has begun, its result is reported.
        if (stop.stop_requested()) return {DownloadStatus::Cancelled, {}};
        // storedPath is set before the write, so with CreateFailed it names the file that could
        // not be written. Check the status before using it.
        out.storedPath = file->synced ? lrcPath : PlainTextLyricsPath(lrcPath);
        out.status = WriteFileAtomically(out.storedPath, file->bytes) ? DownloadStatus::Stored : DownloadStatus::CreateFailed;
        return out;
    }
    if (match.address.empty()) return {DownloadStatus::NothingToFetch, {}};
    // The whole body is in memory before the file is touched, so a broken transfer leaves the
    // old file.
    const FetchResult body = Fetch(PathToNative(match.address), kServiceAgent, kDownloadMaxBytes, false, stop);
    if (body.status == FetchStatus::Cancelled) return {DownloadStatus::Cancelled, {}};
    if (body.status != FetchStatus::Ok) return {DownloadStatus::ConnectFailed, {}};
    out.storedPath = lrcPath;
    out.status = WriteFileAtomically(lrcPath, body.body) ? DownloadStatus::Stored : DownloadStatus::CreateFailed;
    return out;
}

int MessageFor(SearchStatus status) {
    switch (status) {
    case SearchStatus::NoTitle: return 40121;
    case SearchStatus::ConnectFailed: return 40114;
    case SearchStatus::NothingFound: return 40120;
    // Found and Cancelled end here. A status added later would also give 0 silently, because the
    // default hides it from the compiler's switch check.
    default: return 0;
    }
}

int MessageFor(DownloadStatus status) {
    switch (status) {
    case DownloadStatus::Stored: return 40118;
    case DownloadStatus::ConnectFailed: return 40114;
    case DownloadStatus::CreateFailed: return 40119;
    // NothingToFetch, Instrumental, NoLyrics and Cancelled give 0, so a caller that wants to tell
    // them apart must look at the status itself.
    default: return 0;
    }
}

}  // namespace tl
