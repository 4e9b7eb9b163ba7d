/*
 * Tests how the player takes over a file type on a desktop whose defaults stand in mimeapps.list,
 * and how it gives the type back. The first test works on plain strings with the functions that
 * read and edit that file. The others run Associations in a temporary home: Associate stores the
 * former default in the registry file, then makes the player's desktop entry the default, and
 * Unassociate puts the stored one back. The registry must be loaded before that, since a backup
 * has to be saved. Results are mostly read back from disk, and a write hook makes chosen files
 * fail to check that order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Text.h"
#include "settings/Associations.h"
#include "settings/MimeApps.h"
#include "settings/RegistryFile.h"
#include "TempHome.h"

namespace tl {
namespace {

using test::TempHome;

// audio/mpeg stands in two groups here and audio/x-wav only under Removed Associations, so a
// search that ignored group headers would give wrong answers.
TEST(MimeApps, ReadAndEditKeepEverythingElse) {
    const std::string text =
        "# my defaults\n"
        "[Added Associations]\n"
        "audio/mpeg=vlc.desktop;\n"
        "\n"
        "[Default Applications]\n"
        "text/plain=gedit.desktop\n"
        "audio/mpeg = vlc.desktop;mpv.desktop; \n"
        "[Removed Associations]\n"
        "audio/x-wav=foo.desktop\n";
    // Spaces around "=" and at the line end are dropped, but the list keeps its last semicolon.
    EXPECT_EQ(DefaultApplicationsEntry(text, "audio/mpeg"), "vlc.desktop;mpv.desktop;");
    EXPECT_EQ(DefaultApplicationsEntry(text, "audio/x-wav"), std::nullopt);   // another group
    EXPECT_EQ(FirstDesktopId("vlc.desktop;mpv.desktop;"), "vlc.desktop");
    EXPECT_EQ(FirstDesktopId(""), "");

    // The search text for the replacement has spaces around "=", which passes over the line of the
    // same type under Added Associations. One line may change, and it loses its spaces.
    std::string set = SetDefaultApplicationsEntry(text, "audio/mpeg", "tunelume.desktop");
    std::string want = text;
    want.replace(want.find("audio/mpeg = vlc"), std::string("audio/mpeg = vlc.desktop;mpv.desktop; \n").size(),
                 "audio/mpeg=tunelume.desktop\n");
    EXPECT_EQ(set, want);

    // A new entry goes directly below the group header, so everything before text/plain ends with
    // the new line.
    std::string added = SetDefaultApplicationsEntry(text, "audio/x-wav", "tunelume.desktop");
    EXPECT_EQ(added.substr(0, added.find("text/plain")),
              "# my defaults\n[Added Associations]\naudio/mpeg=vlc.desktop;\n\n[Default Applications]\n"
              "audio/x-wav=tunelume.desktop\n");
    EXPECT_EQ(DefaultApplicationsEntry(added, "audio/x-wav"), "tunelume.desktop");
    // An empty desktop id means "remove the line". As the insertion added one line and touched
    // nothing else, the text comes back byte for byte.
    EXPECT_EQ(SetDefaultApplicationsEntry(added, "audio/x-wav", ""), text);   // removal restores

    EXPECT_EQ(SetDefaultApplicationsEntry("", "audio/mpeg", "a.desktop"),
              "[Default Applications]\naudio/mpeg=a.desktop\n");
    // The last line has no line end here. One is added first, then a blank line, or the new header
    // would be glued to "x=y".
    EXPECT_EQ(SetDefaultApplicationsEntry("[Other]\nx=y", "audio/mpeg", "a.desktop"),
              "[Other]\nx=y\n\n[Default Applications]\naudio/mpeg=a.desktop\n");
    // Removing from a text without the group must not create an empty group.
    EXPECT_EQ(SetDefaultApplicationsEntry("[Other]\nx=y\n", "audio/mpeg", ""), "[Other]\nx=y\n");
}

class AssociationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // RegistryFile refuses to save before a Load, and without a saved backup Associate fails.
        ASSERT_TRUE(registry_.Load());
        places_ = AssociationPlaces::FromEnvironment();
        // The space, the dollar sign and the quotes force the quoting of the Exec line that is
        // tested below.
        places_.programPath = u"/opt/My $Player/cadenzo \"x\"";
    }
    // The hook is not part of the fixture, so one left set would make writes fail in the next
    // test.
    void TearDown() override { SetAtomicWriteHookForTest({}); }

    std::string MimeappsPath() const { return home_.Dir() + "/config/mimeapps.list"; }
    std::string Mimeapps() const { return TempHome::ReadFile(MimeappsPath()); }
    // Two results must be told apart: nullopt means no backup was made, an empty text means a
    // backup was made and the type had no default then.
    std::optional<std::u16string> Backup(std::u16string_view ext) {
        RegistryFile fresh;   // what is on disk, not only in memory
        fresh.Load();
        return fresh.Data().GetString(u"HKEY_CLASSES_ROOT\\." + std::u16string(ext), u"Tunelume Backup");
    }

    // Must stay the first member. Members are built in this order, and the registry file takes its
    // path from the environment that the temporary home sets up.
    TempHome home_;
    RegistryFile registry_;
    AssociationPlaces places_;
    // The player core hands in its format table's types; these stand for them here (the shell's
    // test checks the real ones reach this list).
    const std::vector<AudioType> audio_ = {
        {u"rmp", "application/x-extension-rmp"}, {u"mp3", "audio/mpeg"}, {u"mp2", "audio/mp2"},
        {u"mpa", "application/x-extension-mpa"}, {u"ogg", "audio/x-vorbis+ogg"}, {u"wav", "audio/x-wav"}};
};

TEST_F(AssociationsTest, PlacesFollowTheXdgFolders) {
    EXPECT_EQ(places_.applicationsFolder, PathFromNative(home_.Dir() + "/data/applications"));
    EXPECT_EQ(places_.mimeappsPath, PathFromNative(MimeappsPath()));
    // Asserted rather than expected, because the next line reads the second element.
    ASSERT_EQ(places_.mimeDataFolders.size(), 2u);
    EXPECT_EQ(places_.mimeDataFolders[1], PathFromNative(home_.Dir() + "/system"));
    // Asks again because SetUp replaced the path in places_.
    EXPECT_FALSE(AssociationPlaces::FromEnvironment().programPath.empty());
}

// The whole way there and back: vlc owns audio/mpeg, the player takes it, and vlc gets it again.
TEST_F(AssociationsTest, TakingOverAndGivingBackAnotherProgramsType) {
    TempHome::WriteFile(MimeappsPath(), "[Default Applications]\naudio/mpeg=vlc.desktop\ntext/plain=gedit.desktop\n");
    Associations a(registry_, places_, audio_);
    EXPECT_FALSE(a.IsAssociated(u"mp3", kAudioClass));

    ASSERT_TRUE(a.Associate(u"mp3", kAudioClass, kAudioDescription, kFileTypeIcon));
    EXPECT_TRUE(a.IsAssociated(u"mp3", kAudioClass));
    EXPECT_TRUE(a.IsAssociated(u".mp3", kAudioClass));   // no dot added to ".mp3"
    EXPECT_EQ(Backup(u"mp3"), u"vlc.desktop");
    EXPECT_EQ(Mimeapps(), "[Default Applications]\naudio/mpeg=tunelume.desktop\ntext/plain=gedit.desktop\n");

    const std::string desktop = TempHome::ReadFile(home_.Dir() + "/data/applications/tunelume.desktop");
    EXPECT_NE(desktop.find("[Desktop Entry]\n"), std::string::npos);
    // Two layers of escaping meet here. Inside the quoted argument "$" and the quote each get a
    // backslash, and the desktop file's own string rule doubles that backslash. In the file the
    // path reads /opt/My \\$Player/cadenzo \\"x\\" between outer quotes.
    EXPECT_NE(desktop.find("Exec=\"/opt/My \\\\$Player/cadenzo \\\\\"x\\\\\"\" %F\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("MimeType=audio/mpeg;\n"), std::string::npos) << desktop;

    // Associating again keeps the first backup (the player is already the default).
    ASSERT_TRUE(a.Associate(u"mp3", kAudioClass, kAudioDescription, kFileTypeIcon));
    // Had the second call stored the current default, the backup would now be tunelume.desktop,
    // and vlc could not be restored.
    EXPECT_EQ(Backup(u"mp3"), u"vlc.desktop");

    ASSERT_TRUE(a.Unassociate(u"mp3", kAudioClass));
    EXPECT_FALSE(a.IsAssociated(u"mp3", kAudioClass));
    EXPECT_EQ(Mimeapps(), "[Default Applications]\naudio/mpeg=vlc.desktop\ntext/plain=gedit.desktop\n");
    // The backup goes away once it is used, so that a later Associate stores the owner of that
    // time.
    EXPECT_EQ(Backup(u"mp3"), std::nullopt);
    // The desktop entry stays even when its last type has been given back.
    EXPECT_TRUE(std::filesystem::exists(home_.Dir() + "/data/applications/tunelume.desktop"));
}

TEST_F(AssociationsTest, TypeWithoutDefaultGetsNoneBack) {
    Associations a(registry_, places_, audio_);
    ASSERT_TRUE(a.Associate(u"m3u", kPlaylistClass, kPlaylistDescription, kFileTypeIcon));
    ASSERT_TRUE(a.Associate(u"wav", kAudioClass, kAudioDescription, kFileTypeIcon));
    // Stored although empty. It tells Unassociate to remove the line instead of writing a former
    // owner into it.
    EXPECT_EQ(Backup(u"m3u"), u"");
    // wav came second but stands first, since each new entry is put right below the header.
    EXPECT_EQ(Mimeapps(), "[Default Applications]\naudio/x-wav=tunelume.desktop\naudio/x-mpegurl=tunelume.desktop\n");
    const std::string desktop = TempHome::ReadFile(home_.Dir() + "/data/applications/tunelume.desktop");
    // The second Associate has to carry the earlier type along, not list just its own.
    EXPECT_NE(desktop.find("MimeType=audio/x-mpegurl;audio/x-wav;\n"), std::string::npos) << desktop;

    ASSERT_TRUE(a.Unassociate(u"m3u", kPlaylistClass));
    EXPECT_EQ(Mimeapps(), "[Default Applications]\naudio/x-wav=tunelume.desktop\n");
    EXPECT_TRUE(a.IsAssociated(u"wav", kAudioClass));
    // Nothing of ours: nothing to do.
    EXPECT_TRUE(a.Unassociate(u"ogg", kAudioClass));
    // ogg was not associated, so the call succeeds and leaves the file as it was.
    EXPECT_EQ(Mimeapps(), "[Default Applications]\naudio/x-wav=tunelume.desktop\n");
}

// The backup says vlc, but the user has since chosen rhythmbox. Restoring vlc would undo that
// choice, so the default stays and just the outdated backup is dropped.
TEST_F(AssociationsTest, AnotherProgramTookTheTypeOverSince) {
    TempHome::WriteFile(MimeappsPath(), "[Default Applications]\naudio/mpeg=vlc.desktop\n");
    Associations a(registry_, places_, audio_);
    ASSERT_TRUE(a.Associate(u"mp3", kAudioClass, kAudioDescription, kFileTypeIcon));
    TempHome::WriteFile(MimeappsPath(), "[Default Applications]\naudio/mpeg=rhythmbox.desktop\n");
    EXPECT_FALSE(a.IsAssociated(u"mp3", kAudioClass));
    ASSERT_TRUE(a.Unassociate(u"mp3", kAudioClass));
    EXPECT_EQ(Mimeapps(), "[Default Applications]\naudio/mpeg=rhythmbox.desktop\n");
    EXPECT_EQ(Backup(u"mp3"), std::nullopt);
}

TEST_F(AssociationsTest, DefaultNeverChangesBeforeItsBackupIsOnDisk) {
    TempHome::WriteFile(MimeappsPath(), "[Default Applications]\naudio/mpeg=vlc.desktop\n");
    Associations a(registry_, places_, audio_);
    // The registry save fails: the default must stay with its owner.
    SetAtomicWriteHookForTest([](const std::string& temp) { return temp.find("registry.reg") == std::string::npos; });
    // The hook gets the path of the temporary file, and false makes that write fail. If
    // mimeapps.list were changed first, a failed backup would lose the name vlc.desktop for good.
    EXPECT_FALSE(a.Associate(u"mp3", kAudioClass, kAudioDescription, kFileTypeIcon));
    EXPECT_EQ(Mimeapps(), "[Default Applications]\naudio/mpeg=vlc.desktop\n");
    SetAtomicWriteHookForTest({});
    ASSERT_TRUE(a.Associate(u"mp3", kAudioClass, kAudioDescription, kFileTypeIcon));
    EXPECT_EQ(Backup(u"mp3"), u"vlc.desktop");

    // Giving back fails: the backup stays for the next try.
    SetAtomicWriteHookForTest([](const std::string& temp) { return temp.find("mimeapps") == std::string::npos; });
    // Now mimeapps.list cannot be written while the registry can. Deleting the backup before the
    // default is restored would leave nothing to retry with.
    EXPECT_FALSE(a.Unassociate(u"mp3", kAudioClass));
    EXPECT_EQ(Backup(u"mp3"), u"vlc.desktop");
    EXPECT_TRUE(a.IsAssociated(u"mp3", kAudioClass));
    SetAtomicWriteHookForTest({});
    ASSERT_TRUE(a.Unassociate(u"mp3", kAudioClass));
    EXPECT_EQ(Mimeapps(), "[Default Applications]\naudio/mpeg=vlc.desktop\n");
}

TEST_F(AssociationsTest, OfferedTypesAndTheirMimeTypes) {
    // The order is fixed: the six types of audio_ at 0 to 5, the playlists m3u and pls at 6 and 7,
    // then the plug-in types from 8 on.
    const auto types = OfferedTypes(audio_, {u"wma", u"flac"});
    std::vector<std::u16string> exts;
    for (const auto& t : types) exts.push_back(t.extension);
    EXPECT_EQ(exts, (std::vector<std::u16string>{u"rmp", u"mp3", u"mp2", u"mpa", u"ogg", u"wav", u"m3u", u"pls",
                                                 u"wma", u"flac"}));
    EXPECT_EQ(types[6].className, kPlaylistClass);
    EXPECT_EQ(types[7].description, kPlaylistDescription);
    EXPECT_EQ(types[8].className, kAudioClass);

    // Case and a leading dot make no difference to the lookup.
    EXPECT_EQ(MimeTypeForExtension(u"MP3", audio_, places_), "audio/mpeg");
    EXPECT_EQ(MimeTypeForExtension(u".pls", audio_, places_), "audio/x-scpls");
    // Plug-in types come from the shared MIME database of the XDG data folders.
    TempHome::WriteFile(home_.Dir() + "/system/mime/globs2",
                        "# comment\n50:audio/x-ms-wma:*.wma\n40:video/x-ms-asf:*.wma\n80:audio/x-flac-hi:*.FLAC\n"
                        "90:audio/x-cs:*.FLAC:cs\n");
    // Lines of globs2 read weight:type:pattern. Two match *.wma, and weight 50 wins over 40.
    EXPECT_EQ(MimeTypeForExtension(u"wma", audio_, places_), "audio/x-ms-wma");
    // *.FLAC matches "flac" because patterns ignore case, except where the "cs" flag stands. That
    // flag rules out audio/x-cs despite its higher weight of 90.
    EXPECT_EQ(MimeTypeForExtension(u"flac", audio_, places_), "audio/x-flac-hi");
    EXPECT_EQ(MimeTypeForExtension(u"xyz", audio_, places_), "application/x-extension-xyz");

    Associations a(registry_, places_, audio_);
    ASSERT_TRUE(a.Associate(u"wma", kAudioClass, kAudioDescription, kFileTypeIcon));
    EXPECT_EQ(Mimeapps(), "[Default Applications]\naudio/x-ms-wma=tunelume.desktop\n");
    // Extensions that cannot name a type are refused.
    EXPECT_FALSE(a.Associate(u"", kAudioClass, kAudioDescription, kFileTypeIcon));
    // A slash would put a second "/" into the type name, and a line break would start a new line
    // in mimeapps.list.
    EXPECT_FALSE(a.Associate(u"a/b", kAudioClass, kAudioDescription, kFileTypeIcon));
    EXPECT_FALSE(a.Associate(u"a\nb", kAudioClass, kAudioDescription, kFileTypeIcon));
}

}  // namespace
}  // namespace tl
