#include "skin/SkinFile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"

namespace tl {
namespace {

constexpr std::string_view kSkin =
    "; a skin file\n"
    "[Other]\n"
    "Number=other.bmp\n"
    "[Tunelume Skin PocketPC]\n"
    "; Number=commented.bmp\n"
    "Version=1\n"
    "no equals sign\n"
    "Number=digits.bmp   \n"
    "Number=second.bmp\n"
    "Status = spaced.bmp\n"
    "Title=A = B\n"
    "Lead=   kept\n"
    "Empty=\n"
    "[Next]\n"
    "Button=next.bmp\n"
    "[Tunelume Skin PocketPC]\n"
    "PlayOption=again.bmp\n";

TEST(SkinFile, SectionKeysAndValues) {
    const SkinFile f = SkinFile::Parse(kSkin);
    struct Case { std::string_view key; std::u16string want; };
    const Case cases[] = {
        {"Version", u"1"},
        {"Number", u"digits.bmp"},    // first occurrence wins; trailing spaces go
        {"Status", u""},               // "Status " is the key, not "Status"
        {"Status ", u" spaced.bmp"},   // leading spaces of a value stay
        {"Title", u"A = B"},           // cut at the first "=" only
        {"Lead", u"   kept"},
        {"Empty", u""},
        {"Button", u""},               // the next "[" ends the section
        {"PlayOption", u""},           // only the first section of that name is read
        {"; Number", u""},
        {"Missing", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key));
        EXPECT_EQ(f.Value(c.key), c.want);
    }
    EXPECT_TRUE(f.Has("Empty"));
    EXPECT_FALSE(f.Has("Missing"));
}

TEST(SkinFile, SectionNameIsComparedExactly) {
    for (std::string_view head : {"[tunelume skin pocketpc]\n", "[Tunelume Skin PocketPC \n",
                                  " [Tunelume Skin PocketPC]\n", "[Tunelume Skin PocketPC ]\n",
                                  "[Tunelume Skin]\n", ""}) {
        SCOPED_TRACE(std::string(head));
        const SkinFile f = SkinFile::Parse(std::string(head) + "Number=x.bmp\n");
        EXPECT_EQ(f.KeyCount(), 0u);
    }
    EXPECT_EQ(SkinFile::Parse("[Tunelume Skin PocketPC]trailing\nNumber=x.bmp\n").Value("Number"), u"x.bmp");
}

TEST(SkinFile, LineEnds) {
    // One line feed, then a carriage return left by a file written elsewhere, then spaces.
    EXPECT_EQ(SkinFile::Parse("[Tunelume Skin PocketPC]\r\nNumber=a.bmp \r\nStatus=b\r\n").Value("Number"), u"a.bmp");
    EXPECT_EQ(SkinFile::Parse("[Tunelume Skin PocketPC]\r\nNumber=a.bmp \r\nStatus=b\r\n").Value("Status"), u"b");
    EXPECT_EQ(SkinFile::Parse("[Tunelume Skin PocketPC]\nNumber=no-end").Value("Number"), u"no-end");
    EXPECT_EQ(SkinFile::Parse("\xEF\xBB\xBF[Tunelume Skin PocketPC]\nNumber=bom").Value("Number"), u"bom");
}

TEST(SkinFile, LongLinesAreReadInPiecesOfAFixedBuffer) {
    // 259 bytes per piece: "Number=" (7) and 252 bytes of value; the rest of the line is a line
    // of its own, here a key of its own.
    const std::string value(252, 'v');
    const std::string text = "[Tunelume Skin PocketPC]\nNumber=" + value + "Status=tail.bmp\nPlayOption=p\n";
    const SkinFile f = SkinFile::Parse(text);
    EXPECT_EQ(f.Value("Number"), std::u16string(252, u'v'));
    EXPECT_EQ(f.Value("Status"), u"tail.bmp");
    EXPECT_EQ(f.Value("PlayOption"), u"p");
    // A piece starting with "[" ends the section like any such line.
    const SkinFile g = SkinFile::Parse("[Tunelume Skin PocketPC]\nNumber=" + value + "[x]\nStatus=s\n");
    EXPECT_EQ(g.Value("Status"), u"");
}

TEST(SkinFile, NulEndsALineForTheReader) {
    static constexpr char kText[] = "[Tunelume Skin PocketPC]\nNumber=ab\0cd\nSta\0tus=x\nStatus=y\n";
    const std::string text(kText, sizeof kText - 1);
    const SkinFile f = SkinFile::Parse(text);
    EXPECT_EQ(f.Value("Number"), u"ab");
    EXPECT_EQ(f.Value("Status"), u"y");
}

TEST(SkinFile, UndecodableBytesBecomeReplacementCharacters) {
    // The test locale reads UTF-8 (or falls back to it).
    const SkinFile f = SkinFile::Parse("[Tunelume Skin PocketPC]\nNumber=a\xFF\xC3(b.bmp\n");
    const std::u16string v = f.Value("Number");
    EXPECT_EQ(v.front(), u'a');
    EXPECT_NE(v.find(u'\uFFFD'), std::u16string::npos);
    EXPECT_EQ(v.substr(v.size() - 5), u"b.bmp");
}

TEST(SkinFile, Colors) {
    const SkinRgb def{169, 223, 4};
    struct Case { std::u16string_view value; SkinRgb want; };
    const Case cases[] = {
        {u"1,2,3", {1, 2, 3}},
        {u"300,0,0", {44, 0, 0}},           // low 8 bits
        {u"-1,256,511", {255, 0, 255}},
        {u" 7, 8 ,  9", {7, 8, 9}},          // atoi skips leading white space, stops at the rest
        {u"12abc,3x,4 5", {12, 3, 4}},
        {u"a,b,c", {0, 0, 0}},               // two commas: read, even if nothing is a number
        {u"1,2,3,4", {1, 2, 3}},
        {u"100000000000000000000,0,0", {0, 0, 0}},     // 10^20 mod 256 = 0
        {u"99999999999999999999999,1,1", {255, 1, 1}},  // (10^23 - 1) mod 256 = 255
        {u"1,2", def},                       // one comma: the default stays
        {u"123", def},
        {u"", def},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value.begin(), c.value.end()));
        EXPECT_EQ(SkinColorValue(c.value, def), c.want);
    }
}

TEST(SkinFile, NumbersFlagsAndVersion) {
    EXPECT_EQ(SkinNumber(u"  42xyz"), 42);
    EXPECT_EQ(SkinNumber(u"-7"), -7);
    EXPECT_EQ(SkinNumber(u"x"), 0);
    EXPECT_EQ(SkinNumber(u"99999999999999"), 2147483647);
    EXPECT_EQ(SkinNumber(u"-99999999999999"), -2147483647 - 1);

    EXPECT_TRUE(SkinFlag(u"", true));
    EXPECT_FALSE(SkinFlag(u"", false));
    EXPECT_FALSE(SkinFlag(u"0", true));
    EXPECT_TRUE(SkinFlag(u"2", false));
    EXPECT_FALSE(SkinFlag(u"off", true));    // not a number: 0

    EXPECT_EQ(SkinVersion(SkinFile()), 2);
    EXPECT_EQ(SkinVersion(SkinFile::Parse("[Tunelume Skin PocketPC]\nVersion=\n")), 2);
    EXPECT_EQ(SkinVersion(SkinFile::Parse("[Tunelume Skin PocketPC]\nVersion=1\n")), 1);
    EXPECT_EQ(SkinVersion(SkinFile::Parse("[Tunelume Skin PocketPC]\nVersion=x\n")), 0);
    EXPECT_EQ(SkinVersion(SkinFile::Parse("[Tunelume Skin PocketPC]\nVersion =1\n")), 2);
}

TEST(SkinFile, FolderAndPicturePaths) {
    EXPECT_EQ(SkinFolder(u"/home/u/skins/blue.gps"), u"/home/u/skins/");
    EXPECT_EQ(SkinFolder(u"/blue.gps"), u"/");
    EXPECT_EQ(SkinFolder(u"blue.gps"), u"");
    EXPECT_EQ(SkinFolder(u""), u"");

    test::TempDir dir("skinfile");
    const std::string path = dir.File("my skin/blue.gps", "[Tunelume Skin PocketPC]\nNumber=digits.bmp\nStatus=\n");
    const SkinFile f = SkinFile::Read(dir.Path16("my skin/blue.gps"));
    EXPECT_EQ(f.Folder(), dir.Path16("my skin/"));
    EXPECT_EQ(f.PicturePath("Number"), dir.Path16("my skin/digits.bmp"));
    EXPECT_EQ(f.PicturePath("Status"), u"");
    EXPECT_EQ(f.PicturePath("Missing"), u"");
}

TEST(SkinFile, UnreadableFilesGiveNoKeys) {
    test::TempDir dir("skinfile");
    // Missing, a folder, and a file far larger than any skin.
    dir.Dir("folder.gps");
    std::string big = "[Tunelume Skin PocketPC]\nNumber=digits.bmp\n";
    big.resize(kMaxSkinFileBytes + 1, ' ');
    dir.File("big.gps", big);
    for (const char* name : {"missing.gps", "folder.gps", "big.gps"}) {
        SCOPED_TRACE(name);
        const SkinFile f = SkinFile::Read(dir.Path16(name));
        EXPECT_EQ(f.KeyCount(), 0u);
        EXPECT_EQ(f.Folder(), dir.Path16(""));   // pictures would still be looked for beside it
    }
    EXPECT_EQ(SkinFile::Read(u"").KeyCount(), 0u);
}

}  // namespace
}  // namespace tl
