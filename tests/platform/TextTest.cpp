// The text layer: UTF-8 and UTF-16, the locale's charset and the lyrics code pages.
#include <string>

#include <gtest/gtest.h>

#include "platform/Text.h"

namespace tl {
namespace {

TEST(Utf8, RoundTripsEveryPlane) {
    const std::u16string samples[] = {
        u"",
        u"plain ASCII",
        u"\u00E9t\u00E9 \u00DF",                   // two-byte forms
        u"\u4E2D\u6587 \uFFFC \uFFFF",              // three-byte forms up to the end of the plane
        u"\U0001F3B5 \U00010000 \U0010FFFF",      // surrogate pairs, both ends
        std::u16string(u"nul\0inside", 10),
    };
    for (const std::u16string& s : samples) {
        const std::string utf8 = Utf16ToUtf8(s);
        EXPECT_EQ(Utf8ToUtf16(utf8), s);
    }
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F3B5"), "\xF0\x9F\x8E\xB5");
    EXPECT_EQ(Utf16ToUtf8(u"\u20AC"), "\xE2\x82\xAC");
}

TEST(Utf8, InvalidBytesBecomeReplacementCharacters) {
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"a\xFF" "b", u"a\uFFFDb"},                        // never a UTF-8 byte
        {"\x80", u"\uFFFD"},                               // stray continuation byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong "/"
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},           // overlong, three bytes
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"\xE4\xB8", u"\uFFFD\uFFFD"},                     // cut short at the end
        {"\xE4(x", u"\uFFFD(x"},                           // a lead byte without its continuation
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text);
    }
    // Lone surrogates on the way out.
    EXPECT_EQ(Utf16ToUtf8(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
}

TEST(CodePages, NamesForTheLyricsCodePages) {
    EXPECT_EQ(CodePageCharset(0), SystemCharset());
    EXPECT_EQ(CodePageCharset(936), "CP936");
    EXPECT_EQ(CodePageCharset(1256), "CP1256");
    EXPECT_EQ(CodePageCharset(932), "CP932");
    EXPECT_EQ(CodePageCharset(949), "CP949");
    EXPECT_EQ(CodePageCharset(874), "CP874");
    const std::string big5 = CodePageCharset(950);
    EXPECT_TRUE(big5 == "CP950" || big5 == "BIG5") << big5;
    EXPECT_EQ(CodePageCharset(65001), "UTF-8");
    for (uint32_t cp : {0u, 936u, 950u, 1256u, 932u, 949u, 874u})
        EXPECT_TRUE(CharsetDecoder(CodePageCharset(cp)).Valid()) << cp;
    EXPECT_FALSE(CharsetDecoder("CP12345").Valid());
    EXPECT_FALSE(DecodeCharset("x", "NO-SUCH-CHARSET").has_value());
    EXPECT_FALSE(EncodeCharset(u"x", "NO-SUCH-CHARSET").has_value());
}

TEST(CodePages, DecodeAndEncodeSamples) {
    const struct {
        uint32_t codePage;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
        {950, "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587"},
        {932, "\x93\xFA\x96\x7B\x8C\xEA", u"\u65E5\u672C\u8A9E"},
        {949, "\xC7\xD1\xB1\xB9\xBE\xEE", u"\uD55C\uAD6D\uC5B4"},
        {1256, "\xDA\xD1\xC8\xED", u"\u0639\u0631\u0628\u064A"},
        {874, "\xE4\xB7\xC2", u"\u0E44\u0E17\u0E22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        const std::string cs = CodePageCharset(c.codePage);
        EXPECT_EQ(DecodeCharset(c.bytes, cs), c.text);
        EXPECT_EQ(EncodeCharset(c.text, cs), c.bytes);
        CharsetDecoder decoder(cs);
        // The same converter serves piece after piece.
        EXPECT_EQ(decoder.Decode(c.bytes), c.text);
        EXPECT_EQ(decoder.Decode("ab"), u"ab");
        EXPECT_EQ(decoder.Decode(c.bytes), c.text);
    }
}

TEST(CodePages, UndecodableBytesAreReplacedAndDecodingGoesOn) {
    // An invalid trail byte, then a lead byte cut off at the end.
    EXPECT_EQ(DecodeCharset("\x81\x20" "a\xD6\xD0\xD6", "CP936"), u"\uFFFD a\u4E2D\uFFFD");
    CharsetDecoder decoder("CP936");
    EXPECT_EQ(decoder.Decode("\xD6"), u"\uFFFD");
    // A cut sequence does not leak into the next piece.
    EXPECT_EQ(decoder.Decode("\xD0"), u"\uFFFD");
    // 0xDB has no character in the Thai code page.
    EXPECT_EQ(DecodeCharset("\xE4\xDB", "CP874"), u"\u0E44\uFFFD");
    // Characters a code page cannot hold become '?'.
    EXPECT_EQ(EncodeCharset(u"a\u4E2Db", "CP1256"), "a?b");
    EXPECT_EQ(EncodeCharset(u"a\xD800" "b", "CP936"), "a?b");
}

TEST(CodePages, Utf8NamesUseTheBuiltInDecoder) {
    EXPECT_TRUE(IsUtf8Charset("utf-8"));
    EXPECT_TRUE(IsUtf8Charset("UTF8"));
    EXPECT_FALSE(IsUtf8Charset("UTF-16LE"));
    EXPECT_EQ(DecodeCharset("\xC3\xA9\xFF", "utf8"), u"\u00E9\uFFFD");
    CharsetDecoder decoder("UTF-8");
    ASSERT_TRUE(decoder.Valid());
    EXPECT_EQ(decoder.Decode("\xE4\xB8\xAD"), u"\u4E2D");
}

TEST(SystemCharset, IsNeverPlainAscii) {
    // The C locale of servers counts as UTF-8, so file names and lyrics keep their characters.
    const std::string cs = SystemCharset();
    EXPECT_NE(cs, "ANSI_X3.4-1968");
    EXPECT_TRUE(CharsetDecoder(cs).Valid());
    if (IsUtf8Charset(cs)) {
        EXPECT_EQ(SystemToUtf16("\xC3\xA9"), u"\u00E9");
        EXPECT_EQ(Utf16ToSystem(u"\u00E9"), "\xC3\xA9");
        EXPECT_EQ(PathFromNative(PathToNative(u"/m\u00FAsica/\u4E2D.mp3")), u"/m\u00FAsica/\u4E2D.mp3");
    }
}

TEST(AsciiHelpers, LowerOnlyAscii) {
    EXPECT_EQ(ToLowerAscii(u"OffSet:\u00C9"), u"offset:\u00C9");
    EXPECT_TRUE(EqualsNoCase(u"LRC", u"lrc"));
    EXPECT_FALSE(EqualsNoCase(u"lrc", u"lrcx"));
    EXPECT_EQ(AsciiToUtf16("\xE9"), u"\u00E9");
}

}  // namespace
}  // namespace tl

namespace tl {
namespace {

TEST(FileNames, AnyBytesSurviveTheRoundTrip) {
    // Names as older systems and broken copies leave them on disk, next to valid UTF-8.
    const std::string names[] = {
        "caf\xE9.wav",                 // Latin-1
        "\xFF\xFE.mp3",                // bytes no UTF-8 sequence begins with
        "half \xE2\x82.ogg",           // a sequence cut short
        "\xC0\xAF overlong",           // an overlong '/'
        "\xED\xB3\xA9 surrogate",      // a surrogate written as UTF-8
        "\xF4\x90\x80\x80 too high",   // past U+10FFFF
        "mixed \xC3\xA9 and \xE9",     // valid and invalid in one name
        "caf\xC3\xA9 \xF0\x9F\x8E\xB5.mp3",
    };
    for (const auto& n : names) {
        std::u16string wide = PathFromNative(n);
        EXPECT_EQ(PathToNative(wide), n) << n;
    }
}

TEST(FileNames, ValidNamesDecodeAsTextAndOnlyDisplayShowsReplacements) {
    EXPECT_EQ(PathFromNative("caf\xC3\xA9"), u"caf\u00E9");
    std::u16string latin1 = PathFromNative("caf\xE9");
    EXPECT_EQ(latin1.size(), 4u);
    EXPECT_NE(latin1, u"caf\uFFFD") << "the byte is kept, not replaced";
    EXPECT_EQ(DisplayText(latin1), u"caf\uFFFD");
    EXPECT_EQ(DisplayText(u"caf\u00E9 \U0001F3B5"), u"caf\u00E9 \U0001F3B5") << "pairs are characters";
    // Two names that differ only in an undecodable byte stay two names.
    EXPECT_NE(PathFromNative("a\xE9"), PathFromNative("a\xE8"));
}

}  // namespace
}  // namespace tl
