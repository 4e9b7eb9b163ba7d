/*
 * Runs settings through a real PlayerEngine and a registry file on disk. Load turns registry
 * values into store fields and pushes them into the engine; Save goes the other way, taking the
 * live state back from the engine before it writes. The tests therefore change the engine between
 * the two and read the file again through a fresh RegistryFile. A TempHome has to exist before any
 * file or folder is looked up, as it redirects the home and XDG variables.
 */
#include <gtest/gtest.h>

#include "engine/PlayerEngine.h"
#include "settings/MainSettings.h"
#include "settings/Presets.h"
#include "settings/RegistryFile.h"
#include "sources/Formats.h"
#include "TempHome.h"

namespace tl {
namespace {

// Seeding with -1 makes a field that GetEffect leaves alone fail against the non-negative numbers
// expected here. Delay is compared for reverb and echo alone, so the 0 passed as delay for
// surround and 3D chorus has no effect.
void ExpectEffect(PlayerEngine& e, int kind, int enabled, int delay, int rate) {
    EffectParams p{-1, -1, -1};
    e.GetEffect(kind, p);
    EXPECT_EQ(p.enabled, enabled) << "kind " << kind;
    if (kind == kEffectReverb || kind == kEffectEcho) {
        EXPECT_EQ(p.delay, delay) << "kind " << kind;
    }
    EXPECT_EQ(p.rate, rate) << "kind " << kind;
}

TEST(SettingsEngine, LoadPushesIntoTheEngineAndSaveReadsBack) {
    test::TempHome home;
    // The dwords are hexadecimal: SurroundRate 1e is 30, ReverbDelay c8 is 200, EchoRate 11 is 17
    // and OutputBufferLen 3e8 is 1000. Values left out, such as ReverbRate and EchoDelay, must
    // arrive in the engine as the defaults 20 and 100.
    test::TempHome::WriteFile(home.Dir() + "/home/registry.reg",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\n"
        "\"SurroundEnable\"=dword:00000001\n\"SurroundRate\"=dword:0000001e\n"
        "\"3DChorusRate\"=dword:00000004\n"
        "\"ReverbEnable\"=dword:00000001\n\"ReverbDelay\"=dword:000000c8\n"
        "\"EchoRate\"=dword:00000011\n"
        "\"EqEnable\"=dword:00000001\n\"EqBank5\"=dword:00000028\n"
        "\"BassBoost\"=dword:00000007\n"
        "\"DrawPeek\"=dword:00000000\n"
        "\"OutputBufferLen\"=dword:000003e8\n\"OutputPrebuffer\"=dword:00000032\n"
        "\"Volume\"=dword:80008000\n"
        "\"Repeat\"=dword:00000002\n");
    RegistryFile file;
    ASSERT_TRUE(file.Load());
    PlayerEngine engine{BuiltInFormats()};
    // Switched on first, so the later check for false holds only if "DrawPeek" 0 really reached
    // the engine.
    engine.SetLevelMetering(true);
    MainSettings s;
    ASSERT_TRUE(s.Load(file.Data(), engine));

    ExpectEffect(engine, kEffectSurround, 1, 0, 30);
    ExpectEffect(engine, kEffect3DChorus, 0, 0, 4);
    ExpectEffect(engine, kEffectReverb, 1, 200, 20);
    ExpectEffect(engine, kEffectEcho, 0, 100, 17);
    EqualizerSettings eq;
    engine.GetEqualizer(eq);
    EXPECT_EQ(eq.enabled, 1);
    EXPECT_EQ(eq.preamp, 31);
    // The value names count from one and the array from zero, so "EqBank5" lands in bands[4].
    for (int i = 0; i < 10; ++i) EXPECT_EQ(eq.bands[i], i == 4 ? 40 : 31);
    EXPECT_EQ(engine.GetBassBoost(), 7);
    EXPECT_FALSE(engine.GetLevelMetering());
    OutputOptions o;
    engine.GetOutputOptions(o);
    EXPECT_EQ(o.bufferMs, 1000);
    EXPECT_EQ(o.prebufferPercent, 50);
    EXPECT_EQ(engine.GetVolume(), 0x80008000u);
    EXPECT_EQ(s.repeat, 2);

    // Changes made in the engine (the effects sheet, presets, volume keys) are what Save writes.
    engine.SetEffect(kEffectEcho, EffectParams{1, 333, 44});
    EqualizerSettings eq2 = eq;
    eq2.preamp = 12;
    engine.SetEqualizer(eq2);
    engine.SetBassBoost(3);
    engine.SetVolume(0x0000FFFF);
    // Save has to take these values from the engine: s was loaded earlier and none of its fields
    // has been set since. The SameValues check at the end compares s with a store loaded from the
    // new file, so it also expects Save to bring s up to date.
    ASSERT_TRUE(s.Save(file, engine));

    RegistryFile again;
    ASSERT_TRUE(again.Load());
    const Registry& r = again.Data();
    EXPECT_EQ(r.GetDword(kMainKey, u"EchoEnable"), 1u);
    EXPECT_EQ(r.GetDword(kMainKey, u"EchoDelay"), 333u);
    EXPECT_EQ(r.GetDword(kMainKey, u"EchoRate"), 44u);
    EXPECT_EQ(r.GetDword(kMainKey, u"Preamp"), 12u);
    EXPECT_EQ(r.GetDword(kMainKey, u"BassBoost"), 3u);
    EXPECT_EQ(r.GetDword(kMainKey, u"Volume"), 0x0000FFFFu);
    EXPECT_EQ(r.GetDword(kMainKey, u"OutputBufferLen"), 1000u);
    EXPECT_EQ(r.GetDword(kMainKey, u"ShowMode"), 1u);
    EXPECT_TRUE(r.KeyExists(kKeyMapKey));

    // And a second engine loading that file gets the same state.
    PlayerEngine engine2{BuiltInFormats()};
    MainSettings t;
    ASSERT_TRUE(t.Load(again.Data(), engine2));
    ExpectEffect(engine2, kEffectEcho, 1, 333, 44);
    EXPECT_EQ(engine2.GetBassBoost(), 3);
    EXPECT_TRUE(t.SameValues(s));
}

TEST(SettingsEngine, StreamingValuesReachTheEngine) {
    test::TempHome home;
    test::TempHome::WriteFile(home.Dir() + "/home/registry.reg",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\n"
        "\"StreamingBuffer\"=dword:00000040\n\"StreamingPreBuffer\"=dword:00000080\n"
        "\"StreamingUseProxy\"=dword:00000001\n\"StreamingProxy\"=\"proxy.lan:3128\"\n");
    RegistryFile file;
    ASSERT_TRUE(file.Load());
    PlayerEngine engine{BuiltInFormats()};
    MainSettings s;
    ASSERT_TRUE(s.Load(file.Data(), engine));
    // The file asks for 0x40 = 64 blocks and a prebuffer of 0x80 = 128, which is cut to 64.
    StreamingOptions o;
    engine.GetStreamingOptions(o);
    EXPECT_EQ(o.blockCount, 64);
    EXPECT_EQ(o.prebufferCount, 64);   // no more than the pool
    EXPECT_EQ(o.useProxy, 1);
    EXPECT_EQ(o.proxy, u"proxy.lan:3128");
    EXPECT_EQ(o.userAgent, u"Tunelume (Linux)");

    // A pool no setting page offers leaves the engine's own in place.
    test::TempHome::WriteFile(home.Dir() + "/home/registry.reg",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\n"
        "\"StreamingBuffer\"=dword:7fffffff\n");
    RegistryFile big;
    ASSERT_TRUE(big.Load());
    // A new engine is needed, as the first one already holds 64 blocks and could not show that its
    // own 32 was left in place.
    PlayerEngine fresh{BuiltInFormats()};
    MainSettings t;
    ASSERT_TRUE(t.Load(big.Data(), fresh));
    fresh.GetStreamingOptions(o);
    EXPECT_EQ(o.blockCount, 32);
}

TEST(SettingsEngine, FirstRunGivesTheEngineTheStoresDefaults) {
    test::TempHome home;
    RegistryFile file;
    ASSERT_TRUE(file.Load());
    PlayerEngine engine{BuiltInFormats()};
    // These two calls move the engine away from the defaults. If Load skipped the push when the
    // key is missing, the chorus rate would stay 50 instead of 2 and metering would stay off.
    engine.SetEffect(kEffect3DChorus, EffectParams{0, 0, 50});
    engine.SetLevelMetering(false);
    OutputOptions engineOut;
    engine.GetOutputOptions(engineOut);
    SettingsStore s;
    s.output.bufferMs = 77;   // replaced by the engine's value
    // False reports that no settings key was found, not a failure: the defaults are still pushed
    // into the engine. Output options go the other way on this path, from the engine into the
    // store.
    EXPECT_FALSE(s.Load(file.Data(), engine));
    EXPECT_EQ(s.output.bufferMs, engineOut.bufferMs);
    EXPECT_EQ(s.repeat, 0);
    EXPECT_EQ(s.sleepMinutes, 30);
    ExpectEffect(engine, kEffectSurround, 0, 0, 25);
    ExpectEffect(engine, kEffect3DChorus, 0, 0, 2);
    ExpectEffect(engine, kEffectReverb, 0, 100, 20);
    ExpectEffect(engine, kEffectEcho, 0, 100, 20);
    EXPECT_TRUE(engine.GetLevelMetering());   // "DrawPeek" 1

    // The first save writes a complete key that reads back the same.
    ASSERT_TRUE(s.Save(file, engine));
    RegistryFile again;
    ASSERT_TRUE(again.Load());
    SettingsStore t;
    PlayerEngine engine2{BuiltInFormats()};
    EXPECT_TRUE(t.Load(again.Data(), engine2));
    EXPECT_TRUE(t.SameValues(s));
}

TEST(SettingsEngine, PresetsAgainstTheEngine) {
    test::TempHome home;
    auto folder = PresetsFolder();
    ASSERT_TRUE(folder);
    PlayerEngine engine{BuiltInFormats()};
    EqualizerSettings eq;
    eq.enabled = 1;
    eq.preamp = 20;
    eq.bands[9] = 50;
    engine.SetEqualizer(eq);
    engine.SetEffect(kEffectSurround, EffectParams{1, 0, 35});
    engine.SetBassBoost(5);
    const std::u16string path = ResolvePresetPath(*folder, u"mine");
    // With just the first group switched on, the file holds the equalizer and neither surround nor
    // bass boost.
    ASSERT_TRUE(WritePreset(path, PresetGroups{true, false, false, false, false, false}, engine));

    // All three settings are changed so the read can be judged: the equalizer must return to
    // preamp 20, while surround keeps rate 10 and bass boost keeps 2 instead of going back to 35
    // and 5.
    engine.SetEqualizer(EqualizerSettings{});
    engine.SetEffect(kEffectSurround, EffectParams{0, 0, 10});
    engine.SetBassBoost(2);
    ASSERT_TRUE(ReadPreset(path, engine));
    EqualizerSettings got;
    engine.GetEqualizer(got);
    EXPECT_EQ(got.enabled, 1);
    EXPECT_EQ(got.preamp, 20);
    EXPECT_EQ(got.bands[9], 50);
    ExpectEffect(engine, kEffectSurround, 0, 0, 10);   // not in the file: untouched
    EXPECT_EQ(engine.GetBassBoost(), 2);

    EXPECT_FALSE(ReadPreset(ResolvePresetPath(*folder, u"absent"), engine));
}

}  // namespace
}  // namespace tl
