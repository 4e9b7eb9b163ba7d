/*
 * Exercises the stores against an in-memory Registry, without an engine. ReadFrom fills the
 * fields, falling back to a default for each value that is missing or has the wrong type or size,
 * and returns whether the main key was there; WriteTo puts them back under fixed names.
 * SettingsStore covers the main key, and MainSettings adds the key map, which has a key of its
 * own, and a few more values. Most round trips end in SameValues, with single fields checked
 * beside it. Just the last test goes through a file on disk.
 */
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "settings/MainSettings.h"
#include "settings/RegistryFile.h"
#include "settings/RegistryText.h"
#include "settings/SettingsStore.h"
#include "TempHome.h"

namespace tl {
namespace {

TEST(SettingsStore, FirstRunGivesEveryDefault) {
    // The two numbers feed the default window position: left is (480 - 238) / 2 = 121 and top is
    // (640 - 80) / 2 = 280.
    SettingsStore s(480, 640);
    Registry empty;
    // A false result still leaves every field checked below at a usable default, so a caller may
    // go on with the store after it.
    EXPECT_FALSE(s.ReadFrom(empty));
    EXPECT_EQ(s.surround.enabled, 0);
    EXPECT_EQ(s.surround.rate, 25);
    EXPECT_EQ(s.chorus3d.rate, 2);
    EXPECT_EQ(s.reverb.delay, 100);
    EXPECT_EQ(s.reverb.rate, 20);
    EXPECT_EQ(s.echo.delay, 100);
    EXPECT_EQ(s.echo.rate, 20);
    EXPECT_EQ(s.equalizer.enabled, 0);
    EXPECT_EQ(s.equalizer.preamp, 31);
    for (int b : s.equalizer.bands) EXPECT_EQ(b, 31);
    EXPECT_EQ(s.bassBoost, 0);
    EXPECT_EQ(s.windowLeft, (480 - 238) / 2);
    EXPECT_EQ(s.windowTop, (640 - 80) / 2);
    EXPECT_EQ(s.repeat, 0);
    EXPECT_EQ(s.drawPeek, 1);
    EXPECT_EQ(s.saveDefPlayList, 1);
    EXPECT_EQ(s.resumeTrack, -1);
    EXPECT_EQ(s.trayIcon, 1);
    EXPECT_EQ(s.sleepMinutes, 30);
    EXPECT_EQ(s.sleepPowerOff, 1);
    EXPECT_EQ(s.output.bufferMs, 500);
    EXPECT_EQ(s.output.prebufferPercent, 10);
    EXPECT_EQ(s.streamingBuffer, 32);
    EXPECT_EQ(s.streamingPreBuffer, 16);
    EXPECT_EQ(s.lyricsAlign, 1);
    EXPECT_EQ(s.lyricsFont.FaceName(), u"System");
    EXPECT_EQ(s.lyricsFont.height, -12);
    EXPECT_EQ(s.lyricsFont.weight, 400);
    EXPECT_EQ(s.lyricsFont.charSet, 1);
    EXPECT_EQ(s.lyricsFont.pitchAndFamily, 0x20);
    EXPECT_EQ(s.volume, 0xFFFFFFFFu);
    EXPECT_EQ(s.uiScale, 2);
    EXPECT_TRUE(s.lastDir.empty());
    // No key: no font is made until a save has written one.
    EXPECT_FALSE(s.HasLyricsFont());
}

TEST(SettingsStore, OnlyThePresentValueChanges) {
    Registry r;
    r.SetDword(kMainKey, u"EqBank5", 40);
    SettingsStore s;
    // One value is enough for ReadFrom to return true, because the result tells of the key and not
    // of how complete it is.
    EXPECT_TRUE(s.ReadFrom(r));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(s.equalizer.bands[i], i == 4 ? 40 : 31) << i;
    SettingsStore fresh;
    // With the one changed band put back, s must equal an untouched store. This catches a stray
    // change in fields that are not checked one by one.
    s.equalizer.bands[4] = 31;
    EXPECT_TRUE(s.SameValues(fresh));
    EXPECT_TRUE(s.HasLyricsFont());   // the key was there: the default font is made
}

TEST(SettingsStore, WrongTypesSizesAndLengthsCountAsMissing) {
    Registry r;
    // No conversion takes place: the text "2" does not become the number 2, and Repeat falls back
    // to 0. The same holds for a number stored where text is expected, as with SkinFile.
    r.SetString(kMainKey, u"Repeat", u"2");
    r.SetDword(kMainKey, u"SkinFile", 5);
    // The limit on path texts lies between these two lines: 260 characters count as missing and
    // 259 are kept whole. A text that is too long is dropped, not cut.
    r.SetString(kMainKey, u"LastDir", std::u16string(260, u'x'));
    r.SetString(kMainKey, u"LyricsFolder", std::u16string(259, u'y'));
    // One byte short of the 92-byte record, so the whole font is refused instead of being read in
    // part.
    r.SetBinary(kMainKey, u"LyricsFont", std::vector<uint8_t>(91, 1));
    r.SetDword(kMainKey, u"ResumeTrack", 0xFFFFFFFE);   // signed
    r.SetDword(kMainKey, u"SleepMinutes", 100000);      // out of range: used as it is
    SettingsStore s;
    // Moved off the default beforehand, so that equality with LyricsFont{} shows a reset and not
    // just an untouched field.
    s.lyricsFont.height = -30;
    s.ReadFrom(r);
    EXPECT_EQ(s.repeat, 0);
    EXPECT_TRUE(s.skinFile.empty());
    EXPECT_TRUE(s.lastDir.empty());
    EXPECT_EQ(s.lyricsFolder, std::u16string(259, u'y'));
    EXPECT_EQ(s.lyricsFont, LyricsFont{});   // a missing font resets the record
    EXPECT_EQ(s.resumeTrack, -2);
    EXPECT_EQ(s.sleepMinutes, 100000);
}

TEST(SettingsStore, SaveThenLoadGivesTheSameStore) {
    SettingsStore a;
    a.surround = {1, 0, 40};
    a.chorus3d = {1, 0, 7};
    a.reverb = {1, 250, 33};
    a.echo = {0, 400, 12};
    a.equalizer.enabled = 1;
    a.equalizer.preamp = 20;
    // The bands become 0, 6, 12 up to 54, all different, so two bands swapped on the way out or in
    // would show.
    for (int i = 0; i < 10; ++i) a.equalizer.bands[i] = i * 6;
    a.bassBoost = 12;
    // A dword has no sign of its own: -5 is stored as 0xFFFFFFFB and has to come back as -5.
    a.windowLeft = -5;
    a.repeat = 2;
    a.shuffle = 1;
    a.resumeTrack = 17;
    a.resumeTime = 123456;
    a.lastDir = u"/home/me/skins";
    // The quotes inside the path must be escaped in the registry text, or the string would end
    // early when it is parsed.
    a.skinFile = u"/home/me/skins/dark \"night\".gps";
    a.output.bufferMs = 2000;
    a.output.alwaysOpenDevice = 1;
    a.streamingProxy = u"proxy.example:8080";
    a.lyricsFolder = u"/home/me/Lyrics/";
    a.lyricsEncode = 936;
    a.lyricsFont.SetFaceName(u"DejaVu Sans");
    a.lyricsFont.height = -20;
    a.lyricsFont.italic = 1;
    a.volume = 0x80004000;
    a.uiScale = 3;
    a.bookmarks.Set(3, u"/music/list.m3u");

    Registry r;
    a.WriteTo(r);
    // Through the file's text too, as a real save and start would go.
    RegistryParse p = ParseRegistryText(RegistryToText(r));
    // A badLine of 0 means that the whole text was parsed. The assert stops the test here, since
    // comparing a half-read registry would only add misleading failures.
    ASSERT_EQ(p.badLine, 0) << p.problem;
    SettingsStore b;
    EXPECT_TRUE(b.ReadFrom(p.registry));
    EXPECT_TRUE(a.SameValues(b));
    EXPECT_EQ(b.lyricsFont, a.lyricsFont);
    EXPECT_EQ(b.skinFile, a.skinFile);
    EXPECT_EQ(b.bookmarks.Get(3), u"/music/list.m3u");
    EXPECT_EQ(b.volume, 0x80004000u);
    // Guards the check above: a SameValues that returned true for any pair would pass there but
    // fail here.
    EXPECT_FALSE(a.SameValues(SettingsStore{}));
}

TEST(SettingsStore, ValuesAreWrittenInTheirOrder) {
    Registry r;
    SettingsStore().WriteTo(r);
    ASSERT_FALSE(r.Keys().empty());
    // The main key has to be the first one written, as the test takes it by position.
    const RegKey& main = r.Keys()[0];
    ASSERT_EQ(main.path, kMainKey);
    std::vector<std::u16string> names;
    for (const auto& v : main.values) names.push_back(v.name);
    // The list is compared as a whole, so a value that is added, dropped, renamed or moved in
    // WriteTo fails here until this list is changed to match.
    const std::vector<std::u16string> want = {
        u"SurroundEnable", u"SurroundRate", u"3DChorusEnable", u"3DChorusRate", u"ReverbEnable",
        u"ReverbDelay", u"ReverbRate", u"EchoEnable", u"EchoDelay", u"EchoRate", u"EqEnable",
        u"Preamp", u"EqBank1", u"EqBank2", u"EqBank3", u"EqBank4", u"EqBank5", u"EqBank6",
        u"EqBank7", u"EqBank8", u"EqBank9", u"EqBank10", u"BassBoost", u"Window Top Most",
        u"Window Left", u"Window Top", u"Repeat", u"Shuffle", u"DrawPeek", u"TimeReverse",
        u"SaveDefPlayList", u"AddExisting", u"Resume", u"ResumeTrack", u"ResumeTime",
        u"PlayOnStart", u"TrayIcon", u"ShowBubble", u"SearchSubFolders", u"ScrollTitle",
        u"LastDir", u"SkinFile", u"SleepMinutes", u"SleepPowerOff", u"OutputBufferLen",
        u"OutputPrebuffer", u"OutputFade", u"ScanCompletely", u"SuppressZeroSamples",
        u"AlwaysOpenDev", u"StreamingBuffer", u"StreamingPreBuffer", u"StreamingUseProxy",
        u"StreamingProxy", u"UseFolder", u"LyricsFolder", u"LyricsEncode", u"LyricsAlign",
        u"LyricsFont", u"Volume", u"UiScale"};
    EXPECT_EQ(names, want);
    for (const auto& v : main.values) {
        const bool text = v.name == u"LastDir" || v.name == u"SkinFile" || v.name == u"StreamingProxy" ||
                          v.name == u"LyricsFolder";
        // LyricsFont is the one binary value and the four names above are text. A new value that
        // is not a number has to be added to this choice as well as to the list.
        const uint32_t type = v.name == u"LyricsFont" ? kRegBinary : text ? kRegSz : kRegDword;
        EXPECT_EQ(v.type, type) << std::string(v.name.begin(), v.name.end());
    }
    // 92 bytes are 28 bytes of fixed fields followed by a face name of 32 UTF-16 units, 28 + 32 *
    // 2.
    EXPECT_EQ(r.GetBinary(kMainKey, u"LyricsFont")->size(), 92u);
}

// Pins the byte offsets of the font record, which is stored as raw bytes. Moving a field would
// keep a round trip within the program working but misread fonts that are already saved.
TEST(LyricsFont, RecordLayout) {
    LyricsFont f;
    auto b = f.ToBytes();
    EXPECT_EQ(b[0], 0xF4);   // -12, little-endian
    EXPECT_EQ(b[3], 0xFF);
    EXPECT_EQ(b[16], 0x90);  // 400
    EXPECT_EQ(b[17], 0x01);
    EXPECT_EQ(b[23], 1);     // character set
    EXPECT_EQ(b[27], 0x20);  // pitch and family
    // The name starts at offset 28 with two bytes for each character. The 'm' of "System" is the
    // sixth, at 28 + 2 * 5 = 38, and the terminator follows at 40.
    EXPECT_EQ(b[28], 'S');
    EXPECT_EQ(b[29], 0);
    EXPECT_EQ(b[38], 'm');
    EXPECT_EQ(b[40], 0);
    EXPECT_EQ(LyricsFont::FromBytes(b), f);
    EXPECT_EQ(LyricsFont::FromBytes(std::span<const uint8_t>(b.data(), 91)), std::nullopt);

    // A face name filling all 32 characters without a terminator is read as 32 characters.
    std::fill(b.begin() + 28, b.end(), 0);
    // Only the low byte of each unit is set; the fill above has already cleared the high bytes and
    // the old name.
    for (int i = 0; i < 32; ++i) b[28 + 2 * i] = 'a';
    EXPECT_EQ(LyricsFont::FromBytes(b)->FaceName(), std::u16string(32, u'a'));
    // Setting is stricter than reading: 31 characters are the most it takes, which leaves the last
    // unit for the terminator.
    EXPECT_FALSE(f.SetFaceName(std::u16string(32, u'b')));
    EXPECT_TRUE(f.SetFaceName(std::u16string(31, u'b')));
    EXPECT_EQ(f.FaceName(), std::u16string(31, u'b'));
}

TEST(MainSettings, DefaultsAndKeyMap) {
    MainSettings s;
    // With no key map key at all, the store falls back to a single built-in binding, unlike the
    // empty key further down.
    EXPECT_FALSE(s.ReadFrom(Registry{}));
    ASSERT_EQ(s.keyMap.Bindings().size(), 1u);
    EXPECT_EQ(s.keyMap.Bindings()[0], (KeyBinding{1, 0x0D, 40027}));
    EXPECT_EQ(s.releaseKeyMap, 1);
    EXPECT_EQ(s.showMode, 1);
    EXPECT_EQ(s.sentenceMode, 2);
    EXPECT_EQ(s.dispAutoOff, 0);
    EXPECT_TRUE(s.searchUrl.empty());

    // An existing but empty Key key means no bindings at all.
    Registry r;
    r.CreateKey(kKeyMapKey);
    // The same object is read a second time, so the default binding from the first read has to be
    // removed, not merely left without company. ReleaseKeyMap is absent too and still gets its
    // default of 1.
    s.ReadFrom(r);
    EXPECT_TRUE(s.keyMap.Bindings().empty());
    EXPECT_EQ(s.releaseKeyMap, 1);
}

TEST(MainSettings, KeyMapGapsPartialBindingsAndLimit) {
    Registry r;
    // Writes the three values that make up binding number d. A binding counts only when all three
    // are present as dwords.
    auto bind = [&](int d, uint32_t flags, uint32_t key, uint32_t cmd) {
        std::u16string n = AsciiToUtf16(std::to_string(d));
        r.SetDword(kKeyMapKey, u"KeyVirt" + n, flags);
        r.SetDword(kKeyMapKey, u"KeyCode" + n, key);
        r.SetDword(kKeyMapKey, u"KeyCmd" + n, cmd);
    };
    // Cut to those widths, 0x101 becomes 1 and 0x1000D becomes 0x0D, as the first entry of the
    // expected list shows.
    bind(0, 0x101, 0x1000D, 40036);        // flags low 8 bits, key and command low 16
    bind(2, 1, 0x25, 40034);               // a gap before it
    bind(3, 1, 0x27, 40075);
    r.DeleteValue(kKeyMapKey, u"KeyCmd3");  // partly missing: skipped
    bind(4, 1, 0x28, 40034);
    r.SetString(kKeyMapKey, u"KeyCode5", u"13");   // wrong type: skipped
    r.SetDword(kKeyMapKey, u"KeyVirt5", 1);
    r.SetDword(kKeyMapKey, u"KeyCmd5", 40038);
    bind(98, 1, 0xC1, 40004);               // the last number read
    bind(99, 1, 0xC2, 40004);               // beyond it
    r.SetDword(kKeyMapKey, u"ReleaseKeyMap", 0);
    r.SetDword(kMainKey, u"DispAutoOff", 30);
    r.SetString(kMainKey, u"SearchURL", std::u16string(1023, u'u'));

    MainSettings s;
    s.ReadFrom(r);
    // Numbers 0, 2, 4 and 98 survive, closed up in that order. Number 3 lacks its command, 5 has a
    // text as its key code, and 99 lies past the end.
    const std::vector<KeyBinding> want = {{1, 0x0D, 40036}, {1, 0x25, 40034}, {1, 0x28, 40034}, {1, 0xC1, 40004}};
    EXPECT_EQ(s.keyMap.Bindings(), want);
    EXPECT_EQ(s.keyMap.ShowHideIndex(), 1);
    // FindKey returns the address of the entry in the map's own list, or null for an unbound key.
    // The position is the one after closing up: the binding stored as number 4 is at index 2.
    EXPECT_EQ(s.keyMap.FindKey(0x28), &s.keyMap.Bindings()[2]);
    EXPECT_EQ(s.keyMap.FindKey(0x99), nullptr);
    EXPECT_EQ(s.releaseKeyMap, 0);
    EXPECT_EQ(s.dispAutoOff, 30);
    EXPECT_EQ(s.searchUrl.size(), 1023u);

    // Saved with consecutive numbers; the old numbering is gone.
    Registry out;
    s.WriteTo(out);
    // Old numbers 0, 2, 4 and 98 are written as 0, 1, 2 and 3, so KeyCode1 holds 0x25, KeyCode3
    // holds 0xC1 and there is no KeyCode4.
    EXPECT_EQ(out.GetDword(kKeyMapKey, u"KeyCode1"), 0x25u);
    EXPECT_EQ(out.GetDword(kKeyMapKey, u"KeyCode3"), 0xC1u);
    EXPECT_EQ(out.GetDword(kKeyMapKey, u"KeyCode4"), std::nullopt);
    EXPECT_EQ(out.GetDword(kKeyMapKey, u"ReleaseKeyMap"), 0u);
    MainSettings t;
    t.ReadFrom(out);
    EXPECT_TRUE(t.SameValues(s));

    // A search address past 2048 bytes counts as missing.
    r.SetString(kMainKey, u"SearchURL", std::u16string(1024, u'u'));
    MainSettings u;
    u.ReadFrom(r);
    EXPECT_TRUE(u.searchUrl.empty());
}

TEST(MainSettings, AtMost99BindingsAreSaved) {
    MainSettings s;
    std::vector<KeyBinding> many;
    // Key codes run from 0x100 to 0x177 and tell the bindings apart. Assign takes all 120, and the
    // cut to numbers 0 to 98 comes in WriteTo, matching the highest number that ReadFrom looks at.
    for (int i = 0; i < 120; ++i) many.push_back({1, uint16_t(0x100 + i), 40027});
    s.keyMap.Assign(many);
    Registry r;
    s.WriteTo(r);
    EXPECT_EQ(r.GetDword(kKeyMapKey, u"KeyCode98"), 0x100u + 98);
    EXPECT_EQ(r.GetDword(kKeyMapKey, u"KeyCode99"), std::nullopt);
    MainSettings t;
    t.ReadFrom(r);
    EXPECT_EQ(t.keyMap.Bindings().size(), 99u);
    // The reset list has three bindings, while a first run starts with one, so the two defaults
    // must not be swapped.
    EXPECT_EQ(KeyMap::ResetBindings().Bindings(),
              (std::vector<KeyBinding>{{1, 0x0D, 40027}, {1, 0x25, 40074}, {1, 0x27, 40075}}));
}

TEST(MainSettings, SavedFileKeepsUnknownValuesAndKeys) {
    test::TempHome home;
    const std::string path = home.Dir() + "/home/registry.reg";
    test::TempHome::WriteFile(path,
        "REGEDIT4\n\n"
        "[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\n"
        "\"FutureOption\"=\"keep me\"\n"
        "\"Repeat\"=dword:00000001\n\n"
        "[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3\\Key]\n"
        "\"KeyVirt0\"=dword:00000001\n\"KeyCode0\"=dword:00000026\n\"KeyCmd0\"=dword:00009c6a\n"
        "\"StrayKeyValue\"=dword:00000005\n\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n\"X\"=hex(7):41,00,00,00\n\n");
    RegistryFile file;
    ASSERT_TRUE(file.Load());
    MainSettings s;
    ASSERT_TRUE(s.ReadFrom(file.Data()));
    EXPECT_EQ(s.repeat, 1);
    ASSERT_EQ(s.keyMap.Bindings().size(), 1u);
    // The stored 9c6a is 40042 in decimal.
    EXPECT_EQ(s.keyMap.Bindings()[0].command, 40042);
    s.repeat = 2;
    // WriteTo changes only the registry held by the file object, and nothing reaches the disk
    // before file.Save(). Writing into the loaded data instead of a new Registry is what keeps
    // FutureOption and the foreign key.
    s.WriteTo(file.Data());
    ASSERT_TRUE(file.Save());

    RegistryFile again;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Data().GetString(kMainKey, u"FutureOption"), u"keep me");
    EXPECT_EQ(again.Data().GetDword(kMainKey, u"Repeat"), 2u);
    // Its type, hex(7), is none of the three the store itself writes, yet the value has to survive
    // loading and saving.
    ASSERT_NE(again.Data().FindValue(u"HKEY_CURRENT_USER\\Software\\Other", u"X"), nullptr);
    // The Key key is rewritten as a whole, as the handheld deleted and recreated it.
    EXPECT_EQ(again.Data().GetDword(kKeyMapKey, u"StrayKeyValue"), std::nullopt);
    MainSettings t;
    t.ReadFrom(again.Data());
    EXPECT_TRUE(t.SameValues(s));
}

}  // namespace
}  // namespace tl
