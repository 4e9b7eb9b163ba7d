/*
 * Checks the conversion between lyric time tags and seconds in both directions, and the number
 * reader that accepts a decimal prefix. Parsing takes the text between the brackets while
 * formatting writes the brackets too, so the round trip strips them before it reads a tag back.
 * Tables of cases fix what counts as a time, what falls back to 0 and what is refused. The locale
 * test changes state of the whole process, so it collects its results first and checks them after
 * the old locale is back.
 */
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "lyrics/TimeTag.h"
#include "tests/lyrics/LyricsTestUtil.h"

namespace tl {
namespace {

struct TagCase {
    const char16_t* tag;
    std::optional<double> seconds;  // nullopt: no time
};

TEST(ParseTagTime, ReadsTheTagForms) {
    // A missing colon gives 0, while a leading blank, minus or letter gives no time. Seconds end
    // at the first character that does not fit: "01:02:03" is 60 + 2 = 62. They may be negative,
    // and a value that overflows is refused where one that underflows is 0.
    const TagCase cases[] = {
        {u"01:23.45", 83.45},  {u"1:5", 65.0},      {u"02:", 120.0},    {u"1.5:00", 90.0},
        {u"01:02:03", 62.0},   {u"00:7x", 7.0},     {u"ar:abba", {}},   {u" 01:00", {}},
        {u"-1:00", {}},        {u"12", 0.0},        {u"1.2.3", 0.0},    {u":30", 30.0},
        {u"00: 7", 7.0},       {u"00:-0.30", -0.3}, {u"100:00", 6000.0}, {u"00:75", 75.0},
        {u"ti:Title", {}},     {u"00:1e2", 100.0},  {u"00:nan", 0.0},   {u"00:0x10", 0.0},
        {u"00:1e99999", {}},   {u"00:1e-99999", 0.0}, {u"00:-1.00", -1.0}, {u"00:-01", -1.0},
    };
    for (const TagCase& c : cases) {
        // Both temporary views look at the same array, so their iterators form one range; the tags
        // are ASCII, so narrowing to char loses nothing.
        SCOPED_TRACE(std::string(std::u16string_view(c.tag).begin(), std::u16string_view(c.tag).end()));
        const std::optional<double> got = ParseTagTime(c.tag);
        // Fatal, because the comparison below reads the expected value whenever a time was parsed.
        ASSERT_EQ(got.has_value(), c.seconds.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.seconds, 1e-9);
        }
    }
}

TEST(ParseTagTime, PartsLongerThan99CharactersAreNoTime) {
    EXPECT_EQ(ParseTagTime(std::u16string(99, u'0') + u":01"), 1.0);
    EXPECT_EQ(ParseTagTime(std::u16string(100, u'0') + u":01"), std::nullopt);
    // 99 ones are about 1.1e98; the fallback of 0 makes a refused tag fail the comparison.
    EXPECT_GT(ParseTagTime(u"00:" + std::u16string(99, u'1')).value_or(0.0), 1e97);
    EXPECT_EQ(ParseTagTime(u"00:" + std::u16string(100, u'1')), std::nullopt);
    // Digits alone are time 0 whatever their length.
    EXPECT_EQ(ParseTagTime(std::u16string(5000, u'9')), 0.0);
}

TEST(FormatTimeTag, WritesMinutesAndSecondsWithTwoDecimals) {
    // 83.456 splits into 1 minute and 23.456 seconds, written as 23.46. Negative times keep 00
    // minutes and put everything in the seconds, since the parser refuses a minus before the
    // minutes. What rounds to zero loses its sign, and values that are not finite are written as
    // zero.
    const struct {
        double seconds;
        const char16_t* tag;
    } cases[] = {
        {83.456, u"[01:23.46]"}, {5.0, u"[00:05.00]"},   {3600.0, u"[60:00.00]"},   {9.996, u"[00:10.00]"},
        {0.0, u"[00:00.00]"},    {-0.3, u"[00:-0.30]"},  {-0.001, u"[00:00.00]"},   {6000.0, u"[100:00.00]"},
        {59.5, u"[00:59.50]"},   {-83.46, u"[00:-83.46]"}, {NAN, u"[00:00.00]"},   {INFINITY, u"[00:00.00]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatTimeTag(c.seconds), c.tag);
    }
}

TEST(FormatTimeTag, WrittenTagsReadBackToTheWrittenValue) {
    for (double t : {0.0, 0.01, 5.0, 12.34, 59.994, 59.996, 83.456, 119.999, 3599.99, 3600.0, 7262.5, -0.3, -0.5,
                     -1.0, -61.25, -3600.0, 123456.78}) {
        SCOPED_TRACE(t);
        // The view points into the string passed in, so it may only be used within the same full
        // expression as the temporary tag.
        auto inner = [](const std::u16string& tag) { return std::u16string_view(tag).substr(1, tag.size() - 2); };
        const double back = ParseTagTime(inner(FormatTimeTag(t))).value_or(NAN);
        // Two decimals can be off by half a hundredth; the rest is slack for floating point.
        EXPECT_NEAR(back, t, 0.005 + 1e-9);
        // A second round changes nothing (59.996 is written "[00:60.00]", which reads as 60).
        EXPECT_NEAR(ParseTagTime(inner(FormatTimeTag(back))).value_or(NAN), back, 1e-9);
    }
}

// The player runs under the user's locale (setlocale(LC_ALL, "")); a decimal comma there must not
// reach the files or the parsing.
TEST(TimeTag, IgnoresTheLocaleDecimalPoint) {
    // Copied, because a later setlocale call may overwrite the string it returned.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if ((chosen = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
    test::TempDir dir;
    if (chosen == nullptr && access("/usr/share/i18n/locales/de_DE", R_OK) == 0) {
        // Build one for this test.
        const std::string cmd = "localedef -i de_DE -f ISO-8859-1 '" + dir.path() + "/de_DE.ISO-8859-1' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) {
            // glibc looks for locales in this directory, which is how the one just built is found.
            setenv("LOCPATH", dir.path().c_str(), 1);
            chosen = std::setlocale(LC_NUMERIC, "de_DE.ISO-8859-1");
        }
    }
    if (chosen == nullptr) GTEST_SKIP() << "no locale with a decimal comma";
    char probe[16];
    // snprintf follows LC_NUMERIC, so the probe shows whether the comma was really in force during
    // the two calls below.
    snprintf(probe, sizeof probe, "%.1f", 1.5);
    const std::string formatted = probe;
    const double tagTime = ParseTagTime(u"01:23.45").value_or(NAN);
    const std::u16string tag = FormatTimeTag(83.456);
    // Restored before the first ASSERT, which could otherwise leave the test early with the comma
    // still set for the tests after it.
    std::setlocale(LC_NUMERIC, saved.c_str());
    unsetenv("LOCPATH");
    ASSERT_EQ(formatted, "1,5");  // the locale really writes a comma
    EXPECT_EQ(tag, u"[01:23.46]");
    EXPECT_NEAR(tagTime, 83.45, 1e-9);
}

TEST(ReadDecimalPrefix, StopsAtTheFirstCharacterThatCannotContinue) {
    EXPECT_EQ(ReadDecimalPrefix(u"500"), 500.0);
    EXPECT_EQ(ReadDecimalPrefix(u"-250ms"), -250.0);
    // Leading blanks and a plus are skipped, the exponent counts (1.5e1 = 15) and the x ends the
    // number.
    EXPECT_EQ(ReadDecimalPrefix(u"  +1.5e1x"), 15.0);
    // An exponent without digits is dropped and the number before it stands.
    EXPECT_EQ(ReadDecimalPrefix(u"2e"), 2.0);
    EXPECT_EQ(ReadDecimalPrefix(u".5"), 0.5);
    EXPECT_EQ(ReadDecimalPrefix(u"1e0000002"), 100.0);
    EXPECT_FALSE(ReadDecimalPrefix(u"").has_value());
    EXPECT_FALSE(ReadDecimalPrefix(u"-").has_value());
    EXPECT_FALSE(ReadDecimalPrefix(u".").has_value());
    EXPECT_FALSE(ReadDecimalPrefix(u"inf").has_value());
    // Overflow is reported as infinity here, not as a missing number; it is ParseTagTime that
    // refuses such a value.
    EXPECT_TRUE(std::isinf(*ReadDecimalPrefix(u"1e400")));
}

}  // namespace
}  // namespace tl
