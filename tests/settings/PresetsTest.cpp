/*
 * Tests the files that hold equalizer and effect settings, first as text and then as files in the
 * Presets folder. FormatPreset writes the chosen groups of an EffectState, and ApplyPresetText
 * changes just the fields whose keys it finds, after checking the version. The file tests go
 * through ResolvePresetPath, which turns a typed name into the path to write, read or delete. Most
 * tests begin with Other() and compare with Same(), so a field that was wrongly changed or wrongly
 * left alone shows up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/Text.h"
#include "settings/Presets.h"
#include "TempHome.h"

namespace tl {
namespace {

using test::TempHome;

// The effect values stand in the order enabled, delay, rate. Surround and chorus have delay 0
// because the file has no Delay line for them, so another value would be lost on the way through
// the text.
EffectState Sample() {
    EffectState s;
    s.equalizer.enabled = 1;
    s.equalizer.preamp = 40;
    for (int i = 0; i < 10; ++i) s.equalizer.bands[i] = 10 + i;
    s.surround = {1, 0, 30};
    s.chorus3d = {1, 0, 5};
    s.reverb = {1, 150, 25};
    s.echo = {0, 300, 15};
    s.bassBoost = 9;
    return s;
}

// Each effect differs from Sample(), so a value that was not taken from the file can be
// recognized.
EffectState Other() {
    EffectState s;
    s.surround = {0, 0, 77};
    s.chorus3d = {0, 0, 66};
    s.reverb = {0, 55, 44};
    s.echo = {1, 33, 22};
    s.bassBoost = 3;
    return s;
}

// Compares field by field. A field added to EffectState has to be added here as well, or the tests
// would pass without looking at it.
bool Same(const EffectState& a, const EffectState& b) {
    auto eq = [](const EffectParams& x, const EffectParams& y) {
        return x.enabled == y.enabled && x.delay == y.delay && x.rate == y.rate;
    };
    return a.equalizer.enabled == b.equalizer.enabled && a.equalizer.preamp == b.equalizer.preamp &&
           std::equal(std::begin(a.equalizer.bands), std::end(a.equalizer.bands), std::begin(b.equalizer.bands)) &&
           eq(a.surround, b.surround) && eq(a.chorus3d, b.chorus3d) && eq(a.reverb, b.reverb) &&
           eq(a.echo, b.echo) && a.bassBoost == b.bassBoost;
}

TEST(Presets, FileText) {
    // A default PresetGroups selects every group.
    EXPECT_EQ(FormatPreset(Sample(), PresetGroups{}),
              "[Tunelume]\nVersion=100\n"
              "\n[Tunelume Equalizer]\nEnable=1\nPreamp=40\n0=10\n1=11\n2=12\n3=13\n4=14\n5=15\n6=16\n7=17\n8=18\n9=19\n"
              "\n[Tunelume Surround]\nEnable=1\nRate=30\n"
              "\n[Tunelume 3D Chorus]\nEnable=1\nRate=5\n"
              "\n[Tunelume Reverb]\nEnable=1\nDelay=150\nRate=25\n"
              "\n[Tunelume Echo]\nEnable=0\nDelay=300\nRate=15\n"
              "\n[Tunelume BassBoost]\nRate=9\n");
    // With no group chosen the header and version are still written, since a text without them is
    // refused on reading.
    PresetGroups none{false, false, false, false, false, false};
    EXPECT_EQ(FormatPreset(Sample(), none), "[Tunelume]\nVersion=100\n");
    PresetGroups echoOnly = none;
    echoOnly.echo = true;
    EXPECT_EQ(FormatPreset(Sample(), echoOnly),
              "[Tunelume]\nVersion=100\n\n[Tunelume Echo]\nEnable=0\nDelay=300\nRate=15\n");

    // Starts from different values, so equality can come only from the text.
    EffectState all = Other();
    EXPECT_TRUE(ApplyPresetText(FormatPreset(Sample(), PresetGroups{}), all));
    EXPECT_TRUE(Same(all, Sample()));
}

// A group that is missing from the file means "leave it as it is", not "reset it".
TEST(Presets, EqualizerOnlyLeavesTheOtherEffectsUntouched) {
    PresetGroups eqOnly{true, false, false, false, false, false};
    const std::string text = FormatPreset(Sample(), eqOnly);
    EXPECT_EQ(text.find("Surround"), std::string::npos);
    EffectState s = Other();
    ASSERT_TRUE(ApplyPresetText(text, s));
    EffectState want = Other();
    want.equalizer = Sample().equalizer;
    EXPECT_TRUE(Same(s, want));
}

TEST(Presets, VersionAndPartialFiles) {
    struct Case { const char* text; bool applies; };
    const Case cases[] = {
        {"[Tunelume]\nVersion=101\n[Tunelume BassBoost]\nRate=1\n", false},
        {"[Tunelume BassBoost]\nRate=1\n", false},                           // no version
        {"[tunelume]\nVersion=100\n[Tunelume BassBoost]\nRate=1\n", false},  // section case
        {"[Tunelume]\nVersion= 100\n[Tunelume BassBoost]\nRate=1\n", true},  // atoi skips spaces
        {"[Tunelume]\r\nVersion=100\r\n[Tunelume BassBoost]\r\nRate=1\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A refused text must change nothing at all, even though its BassBoost section could be
        // read.
        EffectState s = Other();
        EXPECT_EQ(ApplyPresetText(c.text, s), c.applies);
        EffectState want = Other();
        if (c.applies) want.bassBoost = 1;
        EXPECT_TRUE(Same(s, want));
    }
    // Present keys only; numbers without a range test.
    EffectState s = Other();
    // "Preamp=x" is present, so it counts and converts to 0. Enable and Rate of the reverb are
    // absent and keep the values of Other().
    ASSERT_TRUE(ApplyPresetText("[Tunelume]\nVersion=100\n[Tunelume Reverb]\nDelay=-5\n"
                                "[Tunelume Equalizer]\n3=999\nPreamp=x\n", s));
    EffectState want = Other();
    want.reverb.delay = -5;
    want.equalizer.bands[3] = 999;
    want.equalizer.preamp = 0;
    EXPECT_TRUE(Same(s, want));
}

class PresetFiles : public ::testing::Test {
protected:
    void SetUp() override {
        auto f = PresetsFolder();
        // Stops here when there is no folder, because the next line reads the optional.
        ASSERT_TRUE(f);
        folder_ = *f;
    }
    // The tests do not rely on the order in which the folder's files are listed, so rows are
    // sorted before they are compared.
    static std::vector<std::u16string> Sorted(std::vector<std::u16string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    TempHome home_;
    std::u16string folder_;
};

TEST_F(PresetFiles, FolderSaveListLoadDelete) {
    EXPECT_EQ(folder_, PathFromNative(home_.Dir() + "/home/Presets"));
    EXPECT_TRUE(std::filesystem::is_directory(home_.Dir() + "/home/Presets"));
    // The "/" and ".EQF" add five characters to folder and name: 254 + 5 = 259, which leaves room
    // for a terminator within 260.
    EXPECT_EQ(PresetNameLimit(folder_), 254 - folder_.size());

    ASSERT_TRUE(WritePresetFile(ResolvePresetPath(folder_, u"jazz"), Sample(), PresetGroups{}));
    ASSERT_TRUE(WritePresetFile(ResolvePresetPath(folder_, u"a.b"), Other(), PresetGroups{}));
    // An empty name is allowed and gives a file called just ".EQF".
    ASSERT_TRUE(WritePresetFile(ResolvePresetPath(folder_, u""), Other(), PresetGroups{}));
    // A folder with the right ending and a file with another ending must both stay out of the
    // list.
    std::filesystem::create_directories(home_.Dir() + "/home/Presets/folder.EQF");
    TempHome::WriteFile(home_.Dir() + "/home/Presets/notes.txt", "x");

    EXPECT_TRUE(std::filesystem::exists(home_.Dir() + "/home/Presets/a.b.EQF"));
    EXPECT_TRUE(std::filesystem::exists(home_.Dir() + "/home/Presets/.EQF"));
    std::vector<std::u16string> rows = ListPresets(folder_);
    // A row shows the name up to its first dot. So a.b.EQF appears as "a" and .EQF as an empty
    // row.
    EXPECT_EQ(Sorted(rows), (std::vector<std::u16string>{u"", u"a", u"jazz"}));

    // Loading row "a" looks for a.EQF, which is not there: nothing changes.
    EffectState s = Other();
    EXPECT_FALSE(ReadPresetFile(ResolvePresetPath(folder_, u"a"), s));
    EXPECT_TRUE(Same(s, Other()));
    EXPECT_TRUE(ReadPresetFile(ResolvePresetPath(folder_, u"jazz"), s));
    EXPECT_TRUE(Same(s, Sample()));

    // Saving JAZZ replaces jazz and selects its row.
    const std::u16string path = ResolvePresetPath(folder_, u"JAZZ");
    // The name is matched with existing files without regard to case. On a file system that tells
    // cases apart, a plain join would create JAZZ.EQF beside jazz.EQF.
    EXPECT_EQ(path, folder_ + u"/jazz.EQF");
    ASSERT_TRUE(WritePresetFile(path, Other(), PresetGroups{}));
    EXPECT_EQ(Sorted(ListPresets(folder_)), (std::vector<std::u16string>{u"", u"a", u"jazz"}));
    rows = ListPresets(folder_);
    int row = FindPresetRow(rows, u"JAZZ");
    // Asserted because a row of -1, the answer for an unknown name, would index outside the list
    // below.
    ASSERT_GE(row, 0);
    EXPECT_EQ(rows[row], u"jazz");
    EXPECT_EQ(FindPresetRow(rows, u"blues"), -1);

    EXPECT_TRUE(DeletePreset(folder_, u"jazz"));
    // The file is already gone, and deleting a missing preset reports failure.
    EXPECT_FALSE(DeletePreset(folder_, u"jazz"));
    EXPECT_TRUE(DeletePreset(folder_, u""));
    EXPECT_EQ(Sorted(ListPresets(folder_)), (std::vector<std::u16string>{u"a"}));
}

TEST(Presets, NameCheck) {
    // Besides characters that separate paths or are reserved in file names, the comma and the
    // semicolon are refused. A dot is accepted, although the list then shows a shortened row.
    for (std::u16string_view bad : {u"a\\b", u"a/b", u"a:b", u"a,b", u"a;b", u"a*b", u"a?b", u"a\"b",
                                    u"a<b", u"a>b", u"a|b"})
        EXPECT_FALSE(IsValidPresetName(bad)) << Utf16ToUtf8(bad);
    for (std::u16string_view good : {u"", u"a.b", u"Rock & Roll", u"Caf\u00E9", u"(1) [x] {y}"})
        EXPECT_TRUE(IsValidPresetName(good)) << Utf16ToUtf8(good);
}

TEST(Presets, FolderTooLongDoesNothing) {
    TempHome home;
    // "/" and the padding bring the path to 252 characters whatever the length of the temporary
    // folder. "/Presets" makes it 260, and the terminator is one too many.
    std::string deep = home.Dir() + "/" + std::string(260 - home.Dir().size() - 9, 'd');
    setenv("TUNELUME_HOME", deep.c_str(), 1);   // restored by TempHome
    // deep + "/Presets" + terminator = 261 characters
    EXPECT_EQ(PresetsFolder(), std::nullopt);
    // The length is tested before anything is created, so no part of the path is left behind.
    EXPECT_FALSE(std::filesystem::exists(deep));
    // One character less: 251 + 8 + 1 = 260, which just fits.
    deep.pop_back();
    setenv("TUNELUME_HOME", deep.c_str(), 1);
    EXPECT_TRUE(PresetsFolder().has_value());
}

}  // namespace
}  // namespace tl
