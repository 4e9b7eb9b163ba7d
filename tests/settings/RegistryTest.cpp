/*
 * Tests the player's settings store, which keeps registry keys and values in a REGEDIT4 text file.
 * Registry holds the data in memory, ParseRegistryText and RegistryToText convert it, and
 * RegistryFile ties it to the file on disk. Load must come before Save. Save skips unchanged data,
 * moves a damaged file aside and replaces the file in one step through a temporary one. The last
 * tests break that step with a write hook or a killed process and expect the previous file to
 * survive.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Text.h"
#include "settings/RegistryFile.h"
#include "settings/RegistryText.h"
#include "TempHome.h"

namespace tl {
namespace {

using test::TempHome;

constexpr std::u16string_view kMain = kMainKey;

// The sample mixes Windows line ends, a note, escapes, a continued line and a foreign key. A
// user's file may hold things the player has no use for, and saving must not lose the values among
// them.
TEST(RegistryText, ReadsEveryFormAndKeepsWhatItDoesNotKnow) {
    const std::string text =
        "REGEDIT4\r\n"
        "\r\n"
        "; a person's note\r\n"
        "[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\r\n"
        "\"Repeat\"=dword:00000002\r\n"
        "\"SkinFile\"=\"C:\\\\skins\\\\\\\"blue\\\".gps\"\r\n"
        "\"Multi\"=\"one\\ntwo\\rthree\"\r\n"
        "\"Font\"=hex:01,02,\\\r\n"
        "  03,04\r\n"
        "\"Expand\"=hex(2):41,00,00,00\r\n"
        "\"AsDword\"=hex(4):78,56,34,12\r\n"
        "@=\"default value\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Someone\\Else]\r\n"
        "\"Kept\"=dword:1f\r\n";
    RegistryParse p = ParseRegistryText(text);
    EXPECT_EQ(p.badLine, 0) << p.problem;
    const Registry& r = p.registry;
    EXPECT_EQ(r.GetDword(kMain, u"repeat"), 2u);   // names compare without case
    EXPECT_EQ(r.GetString(kMain, u"SkinFile"), u"C:\\skins\\\"blue\".gps");
    EXPECT_EQ(r.GetString(kMain, u"Multi"), u"one\ntwo\rthree");
    // The backslash at the line end continues the value, so both lines together give four bytes.
    EXPECT_EQ(r.GetBinary(kMain, u"Font"), (std::vector<uint8_t>{1, 2, 3, 4}));
    ASSERT_NE(r.FindValue(kMain, u"Expand"), nullptr);
    // The type number is kept with the bytes. Without it the value could not be written back as
    // hex(2).
    EXPECT_EQ(r.FindValue(kMain, u"Expand")->type, 2u);
    // Type 4 is a number given as bytes, lowest first: 78,56,34,12 becomes 0x12345678.
    EXPECT_EQ(r.GetDword(kMain, u"AsDword"), 0x12345678u);
    // "@" stands for the key's default value, which is kept under an empty name.
    EXPECT_EQ(r.GetString(kMain, u""), u"default value");
    // Fewer than eight digits are accepted, and key paths ignore case just as value names do.
    EXPECT_EQ(r.GetDword(u"hkey_current_user\\software\\someone\\else", u"Kept"), 0x1Fu);

    // Written back and read again: the same registry, and the written text reads cleanly.
    std::string written = RegistryToText(r);
    // Comparing the two registries rather than the texts allows for the changed layout: written
    // lines end in "\n" alone, and numbers have eight digits.
    RegistryParse again = ParseRegistryText(written);
    EXPECT_EQ(again.badLine, 0) << again.problem;
    EXPECT_EQ(again.registry, r);
    EXPECT_EQ(written.substr(0, 10), "REGEDIT4\n\n");
    EXPECT_NE(written.find("\"Repeat\"=dword:00000002\n"), std::string::npos);
    EXPECT_NE(written.find("\"Expand\"=hex(2):41,00,00,00\n"), std::string::npos);
    EXPECT_NE(written.find("@=\"default value\"\n"), std::string::npos);
}

TEST(RegistryText, LongBinaryValuesWrapAndReadBack) {
    Registry r;
    std::vector<uint8_t> bytes(92);
    // The product passes 255 from i = 37 on and wraps, 259 becoming 3. The bytes vary, so a lost
    // or repeated piece at a line break would be noticed.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    r.SetBinary(kMain, u"LyricsFont", bytes);
    std::string text = RegistryToText(r);
    // Measures each line up to its line end. At about three characters per byte, 92 bytes need
    // some 276, so the value has to be split.
    size_t longest = 0, start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        longest = std::max(longest, nl - start);
    EXPECT_LE(longest, 80u);
    EXPECT_EQ(ParseRegistryText(text).registry.GetBinary(kMain, u"LyricsFont"), bytes);
}

TEST(RegistryText, ReportsTheFirstBadLineAndKeepsTheRest) {
    struct Case { const char* body; int badLine; };
    const Case cases[] = {
        {"[K]\n\"A\"=dword:123456789\n", 3},          // nine digits
        {"[K]\n\"A\"=dword:xyz\n", 3},
        {"[K]\n\"A\"=\"open\n", 3},
        {"[K]\n\"A\"=\"bad \\q escape\"\n", 3},
        {"[K]\n\"A\"=\"x\" junk\n", 3},
        {"[K]\n\"A\"=hex:1g\n", 3},
        {"[K]\n\"A\"=hex:100\n", 3},
        {"[K]\n\"A\"=hex(4):01,02\n", 3},
        {"[K]\n\"A\"=hex(1):41,00\n", 3},
        {"[K]\n\"A\"=sz:text\n", 3},
        {"[K]\n\"A\" dword:1\n", 3},
        {"[K]\n\"A\"=-\n", 3},
        {"[K]\nplain words\n", 3},
        {"[K\n\"A\"=dword:1\n", 2},
        {"[-K]\n", 2},
        {"\"A\"=dword:1\n[K]\n", 2},                 // a value before any key
        {"[K]\n\"A\"=\"caf\xE9\"\n", 3},              // Latin-1, not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The key is opened again after the mistake. Finding "Good" shows that reading went on
        // after the bad line.
        RegistryParse p = ParseRegistryText(std::string("REGEDIT4\n") + c.body + "[K]\n\"Good\"=dword:7\n");
        EXPECT_EQ(p.badLine, c.badLine) << p.problem;
        EXPECT_FALSE(p.problem.empty());
        EXPECT_EQ(p.registry.GetDword(u"K", u"Good"), 7u);
    }
    RegistryParse noHeader = ParseRegistryText("[K]\n\"A\"=dword:1\n");
    EXPECT_EQ(noHeader.badLine, 1);
    EXPECT_EQ(noHeader.registry.GetDword(u"K", u"A"), 1u);
    // An empty text has no header either, but counts as an empty registry and not as damage.
    EXPECT_EQ(ParseRegistryText("").badLine, 0);
}

TEST(RegistryText, LargeFileReadsInTimeLinearInItsSize) {
    // A key of many values and a binary value continued over many lines: reading must not redo
    // work per value or per line (a search of the key per value, a re-joined prefix per line).
    constexpr int kValues = 150000;
    constexpr int kLines = 100000;
    std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Big]\r\n";
    text.reserve(static_cast<size_t>(kValues) * 40 + static_cast<size_t>(kLines) * 40);
    char line[64];
    for (int i = 0; i < kValues; ++i) {
        std::snprintf(line, sizeof line, "\"Value%09d\"=dword:%08x\r\n", i, static_cast<unsigned>(i));
        text += line;
    }
    text += "\"Blob\"=hex:";
    // Each round adds sixteen bytes and a continuation. The "ff" after the loop ends the value,
    // which gives 100000 * 16 + 1 bytes.
    for (int i = 0; i < kLines; ++i) text += "01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,\\\r\n  ";
    // Repeats a name from near the start after everything else, so it must be found among 150000
    // values without searching them one by one.
    text += "ff\r\n\"Value000000007\"=dword:00000063\r\n";
    // The clock starts after the text is built, so just the parsing is measured.
    const auto start = std::chrono::steady_clock::now();
    const RegistryParse p = ParseRegistryText(text);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(p.badLine, 0) << p.problem;
    ASSERT_EQ(p.registry.Keys().size(), 1u);
    // The one extra value is Blob. The repeated name must not add another.
    EXPECT_EQ(p.registry.Keys()[0].values.size(), static_cast<size_t>(kValues) + 1);
    EXPECT_EQ(p.registry.GetDword(u"HKEY_CURRENT_USER\\Big", u"value000123456"), 123456u);
    // A repeated name (any case) still replaces the earlier value, in its place.
    EXPECT_EQ(p.registry.GetDword(u"HKEY_CURRENT_USER\\Big", u"Value000000007"), 0x63u);
    // Counting began at 0, so number 7 is still at index 7: the later line changed the value, not
    // its place.
    EXPECT_EQ(p.registry.Keys()[0].values[7].name, u"Value000000007");
    const auto blob = p.registry.GetBinary(u"HKEY_CURRENT_USER\\Big", u"Blob");
    ASSERT_TRUE(blob.has_value());
    EXPECT_EQ(blob->size(), static_cast<size_t>(kLines) * 16 + 1);
    // Linear work is well under a second here (a few seconds under sanitizers); the quadratic
    // search took minutes.
    EXPECT_LT(took, std::chrono::seconds(30));
}

TEST(Registry, KeysValuesAndTypes) {
    Registry r;
    r.SetDword(kMain, u"Repeat", 1);
    r.SetString(kMain, u"SkinFile", u"abc");
    r.SetString(kBookmarkKey, u"BookMark0", u"/music/a.mp3");
    // A key below the bookmark key, which has to disappear together with it.
    r.SetDword(std::u16string(kBookmarkKey) + u"\\Deeper", u"X", 1);
    // Begins with the same characters as the main key but stands beside it, not below it.
    // Comparing paths without the separating backslash would mix the two up.
    r.SetDword(u"HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3x", u"Y", 1);

    // A value of the wrong type counts as missing; a text longer than its buffer too.
    EXPECT_EQ(r.GetDword(kMain, u"SkinFile"), std::nullopt);
    EXPECT_EQ(r.GetString(kMain, u"Repeat"), std::nullopt);
    EXPECT_EQ(r.GetBinary(kMain, u"Repeat"), std::nullopt);
    EXPECT_EQ(r.GetString(kMain, u"SkinFile", 3), u"abc");
    // A text over the limit is not cut to "ab". It counts as missing, so the caller does not work
    // with half a path.
    EXPECT_EQ(r.GetString(kMain, u"SkinFile", 2), std::nullopt);

    // Setting in another case replaces the value in place and keeps its first spelling.
    r.SetDword(kMain, u"REPEAT", 2);
    // Still Repeat and SkinFile. A third value would mean that REPEAT had been added as a new
    // name.
    ASSERT_EQ(r.Keys()[0].values.size(), 2u);
    EXPECT_EQ(r.Keys()[0].values[0].name, u"Repeat");
    EXPECT_EQ(r.GetDword(kMain, u"Repeat"), 2u);

    // The length is given because the literal would otherwise end at the zero character. Reading
    // the value stops there and gives "ab".
    r.SetString(kMain, u"Cut", std::u16string(u"ab\0cd", 5));
    EXPECT_EQ(r.GetString(kMain, u"Cut"), u"ab");

    EXPECT_TRUE(r.KeyExists(u"HKEY_CURRENT_USER\\Software\\Quorvane"));   // a key below exists
    r.DeleteKey(kBookmarkKey);
    EXPECT_FALSE(r.KeyExists(kBookmarkKey));
    EXPECT_FALSE(r.KeyExists(std::u16string(kBookmarkKey) + u"\\Deeper"));
    EXPECT_TRUE(r.KeyExists(kMain));
    EXPECT_EQ(r.GetDword(u"HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3x", u"Y"), 1u);

    r.CreateKey(kKeyMapKey);   // an empty key exists and survives a round trip
    EXPECT_TRUE(ParseRegistryText(RegistryToText(r)).registry.KeyExists(kKeyMapKey));
    EXPECT_TRUE(r.DeleteValue(kMain, u"repeat"));
    // The return value tells whether there was something to delete.
    EXPECT_FALSE(r.DeleteValue(kMain, u"repeat"));
}

class RegistryFileTest : public ::testing::Test {
protected:
    // Clears the hook even when a test stops early at a failed assertion, so it cannot affect the
    // next one.
    void TearDown() override { SetAtomicWriteHookForTest({}); }
    std::string Path() const { return home_.Dir() + "/home/registry.reg"; }
    std::u16string Path16() const { return PathFromNative(Path()); }
    TempHome home_;
};

TEST_F(RegistryFileTest, MissingFileIsEmptyAndSaveCreatesIt) {
    RegistryFile f;
    EXPECT_EQ(f.Path(), Path16());   // the config folder of TUNELUME_HOME
    // No file is the normal state of a first start, so this is a success and not damage.
    EXPECT_TRUE(f.Load());
    EXPECT_TRUE(f.Data().Keys().empty());
    f.Data().SetDword(kMain, u"Repeat", 2);
    EXPECT_TRUE(f.Save());
    EXPECT_EQ(TempHome::ReadFile(Path()),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\n\"Repeat\"=dword:00000002\n\n");
    RegistryFile g;
    EXPECT_TRUE(g.Load());
    EXPECT_EQ(g.Data(), f.Data());
}

// Without Load the object does not know what the file holds. Saving would replace "A" with just
// "B", so Save refuses and the file stays.
TEST_F(RegistryFileTest, SaveWithoutLoadIsRefused) {
    TempHome::WriteFile(Path(), "REGEDIT4\n\n[K]\n\"A\"=dword:1\n");
    RegistryFile f;
    f.Data().SetDword(u"K", u"B", 2);
    EXPECT_FALSE(f.Save());
    EXPECT_EQ(TempHome::ReadFile(Path()), "REGEDIT4\n\n[K]\n\"A\"=dword:1\n");
}

TEST_F(RegistryFileTest, UnchangedRegistryIsNotRewritten) {
    TempHome::WriteFile(Path(), "REGEDIT4\n\n[K]\n\"A\"=dword:00000001\n\n");
    int writes = 0;
    // The hook only counts here. Returning true lets the write go on.
    SetAtomicWriteHookForTest([&](const std::string&) { ++writes; return true; });
    RegistryFile f;
    ASSERT_TRUE(f.Load());
    EXPECT_TRUE(f.Save());
    EXPECT_EQ(writes, 0);
    // What counts is whether the contents differ from the saved ones, not whether a setter was
    // called.
    f.Data().SetDword(u"K", u"A", 1);   // same value: still nothing to write
    EXPECT_TRUE(f.Save());
    EXPECT_EQ(writes, 0);
    f.Data().SetDword(u"K", u"A", 2);
    EXPECT_TRUE(f.Save());
    EXPECT_EQ(writes, 1);
}

// The fifth line is wrong. The player goes on with what it could read, and the user's original
// must not be lost when that part is saved.
TEST_F(RegistryFileTest, DamagedFileIsKeptAsideBeforeTheNextSave) {
    const std::string damaged = "REGEDIT4\n\n[K]\n\"A\"=dword:1\n\"B\"=dword:not-hex\n";
    TempHome::WriteFile(Path(), damaged);
    RegistryFile f;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(f.Load());
    std::string notice = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(f.Damaged());
    // One notice of one line, which names the place of the mistake.
    EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 1) << notice;
    EXPECT_NE(notice.find("line 5"), std::string::npos) << notice;
    EXPECT_EQ(f.Data().GetDword(u"K", u"A"), 1u);   // what could be read is used

    // Loading alone changes nothing on disk.
    EXPECT_EQ(TempHome::ReadFile(Path()), damaged);
    EXPECT_FALSE(std::filesystem::exists(Path() + ".bad"));

    // Nothing was changed since Load, but a damaged file is written all the same. The original has
    // to be moved to ".bad" first, as the new text lacks the value "B".
    EXPECT_TRUE(f.Save());
    EXPECT_EQ(TempHome::ReadFile(Path() + ".bad"), damaged);
    EXPECT_EQ(TempHome::ReadFile(Path()), "REGEDIT4\n\n[K]\n\"A\"=dword:00000001\n\n");
    // The file on disk is whole again, so the mark is cleared.
    EXPECT_FALSE(f.Damaged());
}

TEST_F(RegistryFileTest, UnreadableFileIsKeptAsideToo) {
    // A folder where the file should be cannot be read as a file.
    std::filesystem::create_directories(Path());
    RegistryFile f;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(f.Load());
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    f.Data().SetDword(u"K", u"A", 1);
    EXPECT_TRUE(f.Save());
    // The folder is moved aside as it is, which frees the path for the new file.
    EXPECT_TRUE(std::filesystem::is_directory(Path() + ".bad"));
    EXPECT_EQ(TempHome::ReadFile(Path()), "REGEDIT4\n\n[K]\n\"A\"=dword:00000001\n\n");
}

TEST_F(RegistryFileTest, FailureBetweenWriteAndRenameLeavesThePreviousFile) {
    const std::string before = "REGEDIT4\n\n[K]\n\"A\"=dword:00000001\n\n";
    TempHome::WriteFile(Path(), before);
    RegistryFile f;
    ASSERT_TRUE(f.Load());
    f.Data().SetDword(u"K", u"A", 2);
    std::string tempSeen;
    SetAtomicWriteHookForTest([&](const std::string& temp) {
        // The hook runs between writing and renaming. Reading the temporary file here proves that
        // the full new text was there before the old file could be replaced.
        tempSeen = TempHome::ReadFile(temp);   // the new text was complete on disk
        return false;
    });
    EXPECT_FALSE(f.Save());
    EXPECT_NE(tempSeen.find("dword:00000002"), std::string::npos);
    EXPECT_EQ(TempHome::ReadFile(Path()), before);
    SetAtomicWriteHookForTest({});
    // A failed save must not be remembered as done. If it were, the test for unchanged data would
    // skip this write and the new value would be lost.
    EXPECT_TRUE(f.Save());   // the next save still writes
    EXPECT_NE(TempHome::ReadFile(Path()).find("dword:00000002"), std::string::npos);
}

TEST_F(RegistryFileTest, ProcessKilledInTheMiddleOfASaveLeavesThePreviousFile) {
    const std::string before = "REGEDIT4\n\n[K]\n\"A\"=dword:00000001\n\n";
    TempHome::WriteFile(Path(), before);
    // The child does the saving, so its death leaves the test running. It inherits the environment
    // and therefore uses the same file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RegistryFile f;
        f.Load();
        f.Data().SetDword(u"K", u"A", 2);
        // SIGKILL cannot be caught, so no clean-up code runs in the child, much as in a power cut
        // for this process. The hook is set in the child and does not exist in the parent.
        SetAtomicWriteHookForTest([](const std::string&) { raise(SIGKILL); return true; });
        f.Save();
        // Reached only if the hook was not called. _exit ends the child at once, so it does not go
        // on as a second copy of the test program.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Proves that the child died inside the save. A normal exit would mean the interrupted case
    // was not tested at all.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(TempHome::ReadFile(Path()), before);
    RegistryFile g;
    // The interrupted save must not get in the way of the next start: the file loads without
    // damage and has the old value.
    EXPECT_TRUE(g.Load());
    EXPECT_EQ(g.Data().GetDword(u"K", u"A"), 1u);
}

}  // namespace
}  // namespace tl
