#pragma once
// The lyrics download's own settings, in the main key after the main window's values:
//   "LyricsSource" 0: 0 the search service of "LyricsSearchBase" (LRCLIB while that is empty),
//     1 LRCLIB
//   "LyricsSearchBase" "": the address of the search service's base document ("songsearch.htm");
//     empty, the service is not used
//   "LyricsUser" "qivromet", "LyricsPass" "qivromet": sent to the search service
//   "LrclibURL" "https://lrclib.net": where LRCLIB is reached
// Texts are read with a limit of 1023 characters (user and password 259); a longer one counts as
// missing. The password is only ever sent to the service, never written anywhere else.
//
// User-interface thread only.
#include <cstdint>
#include <string>

#include "settings/Registry.h"

namespace tl {

struct LyricsDownloadSettings {
    static constexpr size_t kMaxAddressChars = 1023;
    static constexpr size_t kMaxCredentialChars = 259;

    int32_t source = 0;
    std::u16string searchBase;
    std::u16string user = u"qivromet";
    std::u16string pass = u"qivromet";
    std::u16string lrclibUrl = u"https://lrclib.net";

    void Read(const Registry& registry);
    void Write(Registry& registry) const;

    bool operator==(const LyricsDownloadSettings&) const = default;
};

}  // namespace tl
