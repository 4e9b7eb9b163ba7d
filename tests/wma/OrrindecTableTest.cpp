// The table the plug-in hands the player, its file-type entries and its text rules.
#include <cstring>
#include <string>

#include "plugins/common/PluginPath.h"
#include "plugins/wma/PluginText.h"
#include "tests/wma/OrrindecTestSupport.h"

namespace tl::test {
namespace {

std::u16string Text(const char16_t* buffer) { return buffer; }

TEST(OrrindecTable, IsASeekableSelfRenderingFilePlugin) {
    DecoderPlugin* t = OrrindecTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->version, 257);
    EXPECT_EQ(t->type, 2);
    EXPECT_EQ(t->reserved, 0);
    // The host refuses a table with any null operation.
    const intptr_t* slots = reinterpret_cast<const intptr_t*>(t);
    for (int i = 3; i < 23; ++i) EXPECT_NE(slots[i], 0) << "slot " << i;
    EXPECT_EQ(t->getFlags(), 0x10000009);
    EXPECT_EQ(t->getFlags(), PLUGIN_FILE | PLUGIN_SEEKABLE | PLUGIN_SELF_RENDER);

    char16_t name[DECODER_PLUGIN_TEXT_CHARS];
    std::fill(std::begin(name), std::end(name), u'#');
    EXPECT_NE(t->getName(name), 0);
    EXPECT_EQ(Text(name), u"Tunelume WMA plug-in");
}

TEST(OrrindecTable, OffersOneFileTypeWma) {
    DecoderPlugin* t = OrrindecTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getExtensionCount(), 1);
    char16_t ext[DECODER_PLUGIN_TEXT_CHARS], desc[DECODER_PLUGIN_TEXT_CHARS];
    ASSERT_NE(t->getExtension(0, ext, desc), 0);
    EXPECT_EQ(Text(ext), u"wma");
    EXPECT_EQ(Text(desc), u"WMA Files (*.wma)");
    // Any other index is refused and leaves the buffers alone.
    for (int32_t index : {1, -1, 260}) {
        std::fill(std::begin(ext), std::end(ext), u'#');
        std::fill(std::begin(desc), std::end(desc), u'#');
        EXPECT_EQ(t->getExtension(index, ext, desc), 0) << index;
        EXPECT_EQ(ext[0], u'#');
        EXPECT_EQ(desc[0], u'#');
    }
}

TEST(OrrindecTable, DeclinesWhatItDoesNotDo) {
    DecoderPlugin* t = OrrindecTable();
    ASSERT_NE(t, nullptr);
    const uint8_t bytes[16] = {0x30, 0x26, 0xB2, 0x75};
    PluginFormat format{};
    EXPECT_EQ(t->openStream(bytes, sizeof bytes, &format), 0);
    int32_t consumed = 0;
    PluginWaveHeader header{};
    EXPECT_EQ(t->decodeStream(bytes, sizeof bytes, &consumed, &header), -1);
    EXPECT_EQ(consumed, 0);
    EXPECT_EQ(header.recorded, 0u);
    PluginEqualizer eq{1, 31, {31, 31, 31, 31, 31, 31, 31, 31, 31, 31}};
    EXPECT_EQ(t->setEqualizer(&eq), 0);
    TrackTagInfo tags{};
    EXPECT_EQ(t->getFileTags(u"/tmp/a.wma", &tags), 0);
    EXPECT_EQ(tags.title[0], 0);
}

struct ExtensionCase {
    const char16_t* path;
    bool wma;
};

TEST(OrrindecTable, CanOpenGoesByTheExtensionInAnyCase) {
    DecoderPlugin* t = OrrindecTable();
    ASSERT_NE(t, nullptr);
    const ExtensionCase cases[] = {
        {u"/music/a.wma", true},      {u"/music/a.WMA", true},   {u"/music/a.Wma", true},
        {u".wma", true},              {u"/music/a.wmav", false}, {u"/music/a.wm", false},
        {u"wma", false},              {u"", false},              {u"/music/a.mp3", false},
        {u"/music/a.wma/", false},    {u"/music/awma", false},   {u"/music/a.w\u00cdma", false},
    };
    for (const ExtensionCase& c : cases) {
        EXPECT_EQ(t->canOpen(c.path), c.wma ? 1 : 0) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
        EXPECT_EQ(orrindec::HasWmaExtension(c.path), c.wma);
    }
    EXPECT_FALSE(orrindec::HasWmaExtension(nullptr));
}

TEST(PluginPath, NativePathGivesBackTheBytesOnDisk) {
    // Names as the player holds them: from the bytes on disk through its own conversion.
    const std::string names[] = {
        "/music/plain.wma",
        "/music/Caf\xc3\xa9 \xe2\x98\x95.wma",           // UTF-8, three-byte characters
        "/music/\xf0\x9f\x8e\xb5 note.wma",               // a character beyond the BMP (a pair)
        "/music/latin1 \xe9\xff.wma",                     // bytes that are not UTF-8
        "/music/\xc3.wma",                                // a sequence cut short
    };
    for (const std::string& name : names) {
        const std::u16string path = PathFromNative(name);
        EXPECT_EQ(tlplugin::NativePath(path.c_str()), name);
    }
    EXPECT_EQ(tlplugin::NativePath(nullptr), "");
    // A lone surrogate that is no escaped byte cannot be on disk; it becomes U+FFFD.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(tlplugin::NativePath(lone), "a\xef\xbf\xbd" "b");
    // The low half of a pair is part of a character, not an escaped byte.
    EXPECT_EQ(tlplugin::NativePath(u"\U0001F3B5"), "\xf0\x9f\x8e\xb5");
}

TEST(PluginPath, CopyUtf8FitsTheBufferWithoutSplittingACharacter) {
    char16_t out[6];
    std::fill(std::begin(out), std::end(out), u'#');
    EXPECT_EQ(tlplugin::CopyUtf8("Caf\xc3\xa9", out, 6), 4u);
    EXPECT_EQ(Text(out), u"Caf\u00e9");
    // Five units of room: "ab" and the pair fit, the next pair does not.
    EXPECT_EQ(tlplugin::CopyUtf8("ab\xf0\x9f\x8e\xb5\xf0\x9f\x8e\xb5", out, 6), 4u);
    EXPECT_EQ(Text(out), u"ab\U0001F3B5");
    EXPECT_EQ(tlplugin::CopyUtf8("abcdefgh", out, 6), 5u);
    EXPECT_EQ(Text(out), u"abcde");
    // A stray byte turns into one replacement character and the rest follows.
    EXPECT_EQ(tlplugin::CopyUtf8("a\xffz", out, 6), 3u);
    EXPECT_EQ(Text(out), u"a\uFFFDz");
    EXPECT_EQ(tlplugin::CopyUtf8("", out, 6), 0u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(tlplugin::CopyUtf8(nullptr, out, 6), 0u);
    EXPECT_EQ(out[0], 0);
}

TEST(PluginPath, CopyUtf8ReplacesBrokenTextAsThePlayerDecodesIt) {
    // Tags a plug-in hands over read the same as the player's own decoding of those bytes.
    const std::string texts[] = {
        "Caf\xc3\xa9",
        "cut \xe2\x82 short",            // a sequence cut short by an ASCII byte
        "over\xc0\xaflong",              // an overlong slash
        "\xed\xa0\x80 surrogate",        // an encoded surrogate
        "end \xf0\x9f\x8e",              // cut short by the end
        "\xf4\x90\x80\x80 too high",      // past U+10FFFF
        "\x80\xbf stray",
    };
    for (const std::string& text : texts) {
        char16_t out[64];
        const size_t n = tlplugin::CopyUtf8(text.c_str(), out, 64);
        EXPECT_EQ(std::u16string(out, n), Utf8ToUtf16(text)) << text;
    }
}

TEST(PluginPath, LowerExtensionIsTheLastComponentsOwn) {
    struct Case {
        const char16_t* path;
        const char16_t* ext;
    };
    const Case cases[] = {
        {u"/music/a.FLAC", u"flac"}, {u"/music/a.b.Opus", u"opus"}, {u"/mu.sic/a", u""},
        {u"/music/a.", u""},         {u"a.m4a", u"m4a"},             {u"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(tlplugin::LowerExtension(c.path), c.ext);
    EXPECT_EQ(tlplugin::LowerExtension(nullptr), u"");
}

}  // namespace
}  // namespace tl::test
