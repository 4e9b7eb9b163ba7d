/*
 * Copies the lyrics download values between the struct and the main key. Reading replaces only the
 * fields whose value is present; the others keep what they held before, so defaults come from a
 * fresh struct, not from Read.
 */
#include "settings/LyricsDownloadSettings.h"

namespace tl {

void LyricsDownloadSettings::Read(const Registry& r) {
    if (auto v = r.GetDword(kMainKey, u"LyricsSource")) source = int32_t(*v);
    if (auto v = r.GetString(kMainKey, u"LyricsSearchBase", kMaxAddressChars)) searchBase = std::move(*v);
    if (auto v = r.GetString(kMainKey, u"LyricsUser", kMaxCredentialChars)) user = std::move(*v);
    if (auto v = r.GetString(kMainKey, u"LyricsPass", kMaxCredentialChars)) pass = std::move(*v);
    if (auto v = r.GetString(kMainKey, u"LrclibURL", kMaxAddressChars)) lrclibUrl = std::move(*v);
}

void LyricsDownloadSettings::Write(Registry& r) const {
    // A negative number survives the cast: -1 is stored as 0xFFFFFFFF and Read turns it back.
    r.SetDword(kMainKey, u"LyricsSource", uint32_t(source));
    r.SetString(kMainKey, u"LyricsSearchBase", searchBase);
    r.SetString(kMainKey, u"LyricsUser", user);
    r.SetString(kMainKey, u"LyricsPass", pass);
    r.SetString(kMainKey, u"LrclibURL", lrclibUrl);
}

}  // namespace tl
