/*
 * Tests three short lists: bookmarks, the history of typed addresses, and the file extensions that
 * plug-ins add. Bookmarks are set in slots and copied into a Registry by Save, and reach the disk
 * when the RegistryFile is saved. AcceptTypedUrl does both steps itself, while PushUrlHistory
 * changes just the registry in memory. Where the disk matters, a second RegistryFile loads the
 * file again, so the result cannot come from the first object's memory.
 */
#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "settings/Bookmarks.h"
#include "settings/PluginExtensions.h"
#include "settings/RegistryFile.h"
#include "settings/RegistryText.h"
#include "settings/UrlHistory.h"
#include "TempHome.h"

namespace tl {
namespace {

TEST(Bookmarks, SaveAndLoadThroughTheFile) {
    test::TempHome home;
    const std::u16string longPath = u"/" + std::u16string(95, u'a') + u".mp3";   // 100 characters
    ASSERT_EQ(longPath.size(), 100u);
    {
        // The block ends the life of the writing objects before the reading ones are made.
        RegistryFile file;
        ASSERT_TRUE(file.Load());
        Bookmarks b;
        EXPECT_TRUE(b.Set(0, longPath));
        EXPECT_TRUE(b.Set(7, u"/music/Caf\u00E9 \u4E2D\u6587.m3u"));
        // Slots run from 0 to 7. An index outside is refused, not moved to the nearest slot.
        EXPECT_FALSE(b.Set(8, u"/x"));
        EXPECT_FALSE(b.Set(-1, u"/x"));
        EXPECT_FALSE(b.Set(1, std::u16string(260, u'z')));   // could not be read back
        EXPECT_TRUE(b.Set(2, std::u16string(259, u'z')));
        // Fills the registry in memory. Without the file's own Save after it, nothing would be on
        // disk to read back.
        b.Save(file.Data());
        ASSERT_TRUE(file.Save());
    }
    RegistryFile file;
    ASSERT_TRUE(file.Load());
    Bookmarks b;
    b.Set(5, u"/stale");   // Load frees every slot first
    b.Load(file.Data());
    EXPECT_EQ(b.Get(0), longPath);
    EXPECT_EQ(b.Get(7), u"/music/Caf\u00E9 \u4E2D\u6587.m3u");
    EXPECT_EQ(b.Get(2), std::u16string(259, u'z'));
    EXPECT_TRUE(b.Get(5).empty());
    // Reading a slot that does not exist gives an empty text, the same as a free slot.
    EXPECT_TRUE(b.Get(9).empty());
    // Empty slots have no value.
    EXPECT_EQ(file.Data().FindValue(kBookmarkKey, u"BookMark1"), nullptr);
    EXPECT_NE(file.Data().FindValue(kBookmarkKey, u"BookMark0"), nullptr);
}

// Save clears the sub-key before it writes. Otherwise slot 4, which is free in b, would come back
// from the old value at the next Load.
TEST(Bookmarks, SaveReplacesTheWholeSubKey) {
    Registry r;
    r.SetString(kBookmarkKey, u"BookMark4", u"/old");
    r.SetString(kBookmarkKey, u"Stray", u"x");
    Bookmarks b;
    b.Set(1, u"/new");
    b.Save(r);
    EXPECT_EQ(r.FindValue(kBookmarkKey, u"BookMark4"), nullptr);
    EXPECT_EQ(r.FindValue(kBookmarkKey, u"Stray"), nullptr);
    EXPECT_EQ(r.GetString(kBookmarkKey, u"BookMark1"), u"/new");

    // Empty and mistyped values leave their slot empty.
    r.SetString(kBookmarkKey, u"BookMark2", u"");
    r.SetDword(kBookmarkKey, u"BookMark3", 5);
    Bookmarks c;
    c.Load(r);
    EXPECT_EQ(c.Get(1), u"/new");
    EXPECT_TRUE(c.Get(2).empty());
    EXPECT_TRUE(c.Get(3).empty());
}

// The folder and the last extension are cut off. A dot at the start of the name does not begin an
// extension, so ".hidden" stays whole.
TEST(Bookmarks, MenuText) {
    EXPECT_EQ(BookmarkMenuText(u"/music/Artist - Song.mp3"), u"Artist - Song");
    EXPECT_EQ(BookmarkMenuText(u"/music/list.v2.m3u"), u"list.v2");
    EXPECT_EQ(BookmarkMenuText(u"/music/.hidden"), u".hidden");
    EXPECT_EQ(BookmarkMenuText(u"noext"), u"noext");
}

TEST(UrlHistory, TypedText) {
    EXPECT_EQ(AddressFromTypedText(u""), std::nullopt);
    EXPECT_EQ(AddressFromTypedText(u"radio.example:8000/live"), u"http://radio.example:8000/live");
    EXPECT_EQ(AddressFromTypedText(u"http://a/b"), u"http://a/b");
    EXPECT_EQ(AddressFromTypedText(u"https://a/b"), u"https://a/b");
    EXPECT_EQ(AddressFromTypedText(u"HTTPS://a"), u"http://HTTPS://a");
    EXPECT_EQ(AddressFromTypedText(u"HTTP://a"), u"http://HTTP://a");   // compared exactly
    EXPECT_EQ(AddressFromTypedText(u"http:/a"), u"http://http:/a");
    EXPECT_EQ(AddressFromTypedText(std::u16string(252, u'a'))->size(), 259u);
    EXPECT_EQ(AddressFromTypedText(std::u16string(253, u'a')), std::nullopt);   // would not fit
}

// The history has five places, Location0 to Location4. After six addresses host1 is gone and host6
// stands first.
TEST(UrlHistory, NewestFirstAndTheSixthPushesTheOldestOut) {
    test::TempHome home;
    {
        RegistryFile file;
        ASSERT_TRUE(file.Load());
        for (int i = 1; i <= 6; ++i) {
            auto url = AcceptTypedUrl(file, u"host" + std::u16string(1, char16_t(u'0' + i)));
            ASSERT_TRUE(url);
            EXPECT_EQ(*url, u"http://host" + std::u16string(1, char16_t(u'0' + i)));
        }
        // Refused text must not take a place either, which the list read below confirms.
        EXPECT_EQ(AcceptTypedUrl(file, u""), std::nullopt);
    }
    // Written at once: a fresh read of the file sees them.
    RegistryFile file;
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(ReadUrlHistory(file.Data()),
              (std::vector<std::u16string>{u"http://host6", u"http://host5", u"http://host4", u"http://host3",
                                           u"http://host2"}));
    EXPECT_EQ(file.Data().FindValue(kLocationKey, u"Location5"), nullptr);

    // The same address may stand twice.
    PushUrlHistory(file.Data(), u"http://host6");
    EXPECT_EQ(ReadUrlHistory(file.Data())[0], u"http://host6");
    EXPECT_EQ(ReadUrlHistory(file.Data())[1], u"http://host6");
}

// Reading closes gaps, but pushing moves each value by its slot number. "one" goes from 1 to 2 and
// "four" falls off the end at 4, although fewer than five addresses were stored.
TEST(UrlHistory, MissingValuesAreSkipped) {
    Registry r;
    r.SetString(kLocationKey, u"Location1", u"http://one");
    r.SetDword(kLocationKey, u"Location2", 3);
    r.SetString(kLocationKey, u"Location4", u"http://four");
    EXPECT_EQ(ReadUrlHistory(r), (std::vector<std::u16string>{u"http://one", u"http://four"}));
    PushUrlHistory(r, u"http://zero");
    EXPECT_EQ(ReadUrlHistory(r), (std::vector<std::u16string>{u"http://zero", u"http://one"}));
}

TEST(PluginExtensions, SkipsEmptyBuiltInAndRepeatedOnes) {
    const std::vector<std::u16string> builtIn = {u"rmp", u"mp3", u"mp2", u"mpa", u"ogg", u"wav"};
    // Compared without case: MP3 and Ogg are built in, WMA and Flac repeat earlier entries, and
    // the empty one is dropped. What is left keeps its order and its first spelling.
    EXPECT_EQ(BuildPluginExtensionList({u"wma", u"", u"MP3", u"WMA", u"flac", u"Ogg", u"asf", u"Flac"}, builtIn),
              (std::vector<std::u16string>{u"wma", u"flac", u"asf"}));
    EXPECT_TRUE(BuildPluginExtensionList({}, builtIn).empty());
}

}  // namespace
}  // namespace tl
