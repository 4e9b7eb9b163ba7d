#include "settings/IniValue.h"

#include <gtest/gtest.h>

namespace tl {
namespace {

constexpr std::string_view kPls =
    "[other]\n"
    "File1=wrong.mp3\n"
    "[playlist]\n"
    "; File2=commented.mp3\n"
    "NumberOfEntries=3\n"
    "no equals sign here\n"
    "File1=  a.mp3  \n"
    "file2=lower.mp3\n"
    "File3 =spaced.mp3\n"
    "Title1=Artist = Song\n"
    "Empty=\n"
    "[playlist]\n"
    "File9=second-section.mp3\n";

TEST(IniValue, LookupRules) {
    struct Case { std::u16string_view section, key; std::optional<std::u16string> want; };
    const Case cases[] = {
        {u"playlist", u"File1", u"  a.mp3"},            // leading spaces stay, trailing go
        {u"playlist", u"Title1", u"Artist = Song"},      // cut at the first "=" only
        {u"playlist", u"Empty", u""},
        {u"playlist", u"NumberOfEntries", u"3"},
        {u"playlist", u"File2", std::nullopt},           // case of the key matters; comment skipped
        {u"playlist", u"file2", u"lower.mp3"},
        {u"playlist", u"File3", std::nullopt},           // space before "=" is part of the key
        {u"playlist", u"File9", std::nullopt},           // a second section is never searched
        {u"Playlist", u"File1", std::nullopt},           // section name case matters
        {u"other", u"File1", u"wrong.mp3"},
        {u"other", u"NumberOfEntries", std::nullopt},    // the next "[" ends the section
        {u"missing", u"File1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key.begin(), c.key.end()));
        EXPECT_EQ(ReadIniValue(kPls, c.section, c.key), c.want);
    }
}

TEST(IniValue, LineEndsAndOddHeaders) {
    EXPECT_EQ(ReadIniValue("[s]\r\nK=v \r\nL=w\r\n", u"s", u"K"), u"v");
    EXPECT_EQ(ReadIniValue("[s]\r\nK=v \r\nL=w\r\n", u"s", u"L"), u"w");
    EXPECT_EQ(ReadIniValue("[s]\nK=last-line-without-end", u"s", u"K"), u"last-line-without-end");
    EXPECT_EQ(ReadIniValue("\xEF\xBB\xBF[s]\nK=bom", u"s", u"K"), u"bom");
    EXPECT_EQ(ReadIniValue(" [s]\nK=v\n", u"s", u"K"), std::nullopt);      // must begin with "["
    EXPECT_EQ(ReadIniValue("[s\nK=v\n", u"s", u"K"), std::nullopt);        // no "]": no section
    EXPECT_EQ(ReadIniValue("[s]trailing\nK=v\n", u"s", u"K"), u"v");       // text after "]" ignored
    EXPECT_EQ(ReadIniValue("[s]\n[broken\nK=v\n", u"s", u"K"), std::nullopt);
    EXPECT_EQ(ReadIniValue("", u"s", u"K"), std::nullopt);
    EXPECT_EQ(ReadIniValue("[]\n=empty key\n", u"", u""), u"empty key");
}

TEST(IniValue, ValueIsConvertedFromTheSystemCodePage) {
    // The test environment's locale is C or UTF-8; both read UTF-8.
    EXPECT_EQ(ReadIniValue("[playlist]\nTitle1=Caf\xC3\xA9\n", u"playlist", u"Title1"), u"Caf\u00E9");
}

TEST(IniValue, DecimalConversionLikeAtoi) {
    struct Case { std::u16string_view text; int want; };
    const Case cases[] = {
        {u"100", 100}, {u"  42", 42}, {u"-7", -7}, {u"+8", 8}, {u"12abc", 12}, {u"abc", 0},
        {u"", 0}, {u"- 5", 0}, {u"99999999999", 2147483647}, {u"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseIniInt(c.text), c.want);
}

}  // namespace
}  // namespace tl
