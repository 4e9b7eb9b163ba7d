// The lyrics download's settings in the registry: defaults, a round trip, bad values.
#include <gtest/gtest.h>

#include "settings/MainSettings.h"

namespace tl {
namespace {

TEST(DownloadSettings, DefaultsRoundTripAndBadValues) {
    MainSettings s;
    EXPECT_EQ(s.lyricsDownload.source, 0);
    EXPECT_TRUE(s.lyricsDownload.searchBase.empty());
    EXPECT_EQ(s.lyricsDownload.user, u"qivromet");
    EXPECT_EQ(s.lyricsDownload.pass, u"qivromet");
    EXPECT_EQ(s.lyricsDownload.lrclibUrl, u"https://lrclib.net");

    s.lyricsDownload.source = 1;
    s.lyricsDownload.searchBase = u"http://lyrics.example/songsearch.htm";
    s.lyricsDownload.user = u"me";
    s.lyricsDownload.pass = u"secret";
    s.lyricsDownload.lrclibUrl = u"http://127.0.0.1:8080";
    s.searchUrl = u"http://lyrics.example/s.php\r\n";
    Registry r;
    s.WriteTo(r);
    MainSettings back;
    back.ReadFrom(r);
    EXPECT_EQ(back.lyricsDownload, s.lyricsDownload);
    EXPECT_EQ(back.searchUrl, s.searchUrl);

    // A wrong type or an overlong text counts as missing: the default stays.
    Registry bad;
    bad.SetString(kMainKey, u"LyricsSource", u"1");
    bad.SetDword(kMainKey, u"LyricsUser", 5);
    bad.SetString(kMainKey, u"LyricsSearchBase", std::u16string(1024, u'h'));
    MainSettings d;
    d.ReadFrom(bad);
    EXPECT_EQ(d.lyricsDownload, LyricsDownloadSettings{});
    d.lyricsDownload.user = u"x";
    d.ResetToDefaults();
    EXPECT_EQ(d.lyricsDownload, LyricsDownloadSettings{});
}

}  // namespace
}  // namespace tl
