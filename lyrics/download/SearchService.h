#pragma once
// The lyrics search service: a base document ("songsearch.htm") whose body is the address of the
// search script; a search request built from that address; an answer of one line per match,
// "singer`song name`address of the lyrics file". Pure functions over bytes; the requests
// themselves are made by LyricsDownload.
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/download/LyricsMatch.h"

namespace tl {

// Limits of the service's exchange.
inline constexpr size_t kBaseDocumentMaxBytes = 1024;
inline constexpr size_t kSearchAnswerMaxBytes = 10000;
inline constexpr size_t kTypedTextMaxChars = 512;    // what the singer and title edits hand over
inline constexpr size_t kEscapedTextMaxBytes = 259;

// The base document's address from the setting: taken as it stands when it names a scheme and a
// path; "http://" is put before a bare host and "/songsearch.htm" after an address without a
// path. Empty stays empty (the service is not configured).
std::u16string BaseDocumentAddress(std::u16string_view setting);

// Singer or title as the search request carries it: the text in the system code page, every
// byte that is not an ASCII letter written as "%" and two upper-case hexadecimal digits
// ("Abba 2" gives "Abba%20%32"). Only whole characters are taken, as many as fit in 259 bytes.
std::string EscapeSearchText(std::u16string_view text);

// searchAddress + "?singer=S&title=T&lang=ENG&user=U&pass=P&count=15" with the escaped texts.
// The address is used as it stands (a line break in it included). User and password are escaped
// the same way, which leaves the usual letters-only values unchanged.
std::string BuildSearchRequest(std::u16string_view searchAddress, std::u16string_view singer,
                               std::u16string_view title, std::u16string_view user, std::u16string_view pass);

// The answer's lines (cut at carriage returns and line feeds; empty lines vanish), each
// "singer`song`address" in the system code page. Lines with fewer than two separators are
// skipped; the address is the rest of the line, further separators included. The caller cuts the
// answer at kSearchAnswerMaxBytes first; a line cut in the middle is parsed as it is.
std::vector<LyricsMatch> ParseSearchAnswer(std::string_view answer);

}  // namespace tl
