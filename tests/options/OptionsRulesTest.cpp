/*
 * Checks the sheet's number rules as plain functions, then the merge done by TakeEdits, without a
 * sheet, an engine or a settings file. The step rules take a number and a direction; the store
 * rules turn a typed number into the one to keep. The merge tests hold three states of the
 * settings: as the sheet opened, as the sheet edited them, and the live ones that may have moved
 * on meanwhile. A difference between the first two has to reach the live settings, while live
 * values the sheet left alone have to stay.
 */
#include "OptionsRulesTest.h"

#include <QTest>

#include "dialogs/OptionsRules.h"
#include "settings/MainSettings.h"
#include "settings/SettingsEdits.h"

namespace tl::test {

void OptionsRulesTest::arrowSteps() {
    struct Case {
        const char* what;
        int32_t (*rule)(int32_t, bool);
        int32_t from;
        bool up;
        int32_t to;
    };
    // A step that would leave the range stops at its end: 4990 up gives 5000, not 5040. The clamp
    // also lifts numbers already below the range, so a stream step down from 2 gives 4.
    const Case cases[] = {
        {"buffer up", &BufferLengthStep, 500, true, 550},
        {"buffer up near the top", &BufferLengthStep, 4950, true, 5000},
        {"buffer up past the top", &BufferLengthStep, 4990, true, 5000},
        {"buffer down", &BufferLengthStep, 500, false, 450},
        {"buffer down near the bottom", &BufferLengthStep, 60, false, 20},
        {"buffer down at the bottom", &BufferLengthStep, 20, false, 20},
        {"prebuffer up", &PrebufferStep, 10, true, 15},
        {"prebuffer up near the top", &PrebufferStep, 95, true, 100},
        {"prebuffer up past the top", &PrebufferStep, 98, true, 100},
        {"prebuffer down", &PrebufferStep, 10, false, 5},
        {"prebuffer down from 6", &PrebufferStep, 6, false, 1},
        {"prebuffer down from 5", &PrebufferStep, 5, false, 0},
        {"prebuffer down from 3", &PrebufferStep, 3, false, 0},
        {"stream up", &StreamKbStep, 64, true, 66},
        {"stream up near the top", &StreamKbStep, 1022, true, 1024},
        {"stream up past the top", &StreamKbStep, 1023, true, 1024},
        {"stream down", &StreamKbStep, 64, false, 62},
        {"stream down at the bottom", &StreamKbStep, 5, false, 4},
        {"stream down below the bottom", &StreamKbStep, 2, false, 4},
    };
    // The first wrong row ends the test, and its text is the failure message.
    for (const Case& c : cases) QVERIFY2(c.rule(c.from, c.up) == c.to, c.what);
}

void OptionsRulesTest::typedNumbersToStore() {
    QCOMPARE(BufferLengthToStore(10), 20);
    QCOMPARE(BufferLengthToStore(20), 20);
    QCOMPARE(BufferLengthToStore(750), 750);
    QCOMPARE(BufferLengthToStore(9999), 5000);
    QCOMPARE(PrebufferToStore(0), 0);
    QCOMPARE(PrebufferToStore(150), 100);
    // Stream numbers are typed in KB and stored in 2 KB blocks; 3 or less keeps what was stored.
    QCOMPARE(StreamBlocksToStore(3, 32), 32);
    QCOMPARE(StreamBlocksToStore(0, 32), 32);
    QCOMPARE(StreamBlocksToStore(4, 32), 2);
    QCOMPARE(StreamBlocksToStore(100, 32), 50);
    // An odd KB number loses its last KB: 101 / 2 is 50 blocks, which is shown again as 100.
    QCOMPARE(StreamBlocksToStore(101, 32), 50);
    // The top is 512 blocks, or 1024 KB, the same end the arrows stop at.
    QCOMPARE(StreamBlocksToStore(9999, 32), 512);
    QCOMPARE(StreamKbShown(50), 100);
}

void OptionsRulesTest::editsTakeOnlyWhatTheSheetChanged() {
    MainSettings live;
    live.output.bufferMs = 500;
    live.output.decodePriority = 3;
    live.skinFile = u"/skins/old.gps";
    live.pluginExtensions = {u"xyz"};
    // Copied before the edits below, so that it stays the base both sides are compared with.
    const MainSettings opened = live;
    MainSettings edited = opened;
    edited.output.bufferMs = 1200;
    edited.skinFile = u"/skins/new.gps";
    edited.keyMap = KeyMap::ResetBindings();
    // Meanwhile, elsewhere: shuffle from the desktop, the window moved, the volume changed.
    live.shuffle = 1;
    live.windowLeft = 77;
    live.volume = 0x80008000;

    TakeEdits(opened, edited, live);
    QCOMPARE(live.output.bufferMs, 1200);
    QVERIFY(live.skinFile == u"/skins/new.gps");
    QCOMPARE(live.keyMap.Bindings().size(), KeyMap::ResetBindings().Bindings().size());
    QCOMPARE(live.shuffle, 1);
    QCOMPARE(live.windowLeft, 77);
    QCOMPARE(live.volume, 0x80008000u);
    // What is held but not saved stays.
    QCOMPARE(live.output.decodePriority, 3);
    QCOMPARE(live.pluginExtensions.size(), size_t(1));

    // Nothing changed on the sheet: live keeps its own values, the lyrics font is not made again.
    const uint32_t generation = live.LyricsFontGeneration();
    live.drawPeek = 0;
    // With the same state passed twice there is no edit to take, so the value just set on live
    // must survive.
    TakeEdits(opened, opened, live);
    QCOMPARE(live.drawPeek, 0);
    QCOMPARE(live.LyricsFontGeneration(), generation);
}

void OptionsRulesTest::editsRemoveWhatTheSheetCleared() {
    MainSettings live;
    live.bookmarks.Set(2, u"/music/a.mp3");
    live.keyMap = KeyMap::ResetBindings();
    const MainSettings opened = live;
    MainSettings edited = opened;
    edited.bookmarks.Set(2, u"");
    // Fewer or other bindings are an edit as well: the merge has to replace the key map, not add
    // to it.
    edited.keyMap = KeyMap::Default();
    TakeEdits(opened, edited, live);
    QVERIFY(live.bookmarks.Get(2).empty());
    QCOMPARE(live.keyMap.Bindings().size(), KeyMap::Default().Bindings().size());
}

}  // namespace tl::test
