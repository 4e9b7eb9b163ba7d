/*
 * Drives the Options sheet through its controls, found by object name, and checks what OK and
 * Cancel leave behind. A typical test sets the bridge's settings, opens the sheet, edits it and
 * calls accept() or reject(); the outcome is then read from the settings, the engine's options,
 * the registry file or mimeapps.list. Settings a page should show must be set before Open(),
 * because the sheet keeps to the state it was opened on. Each Open() deletes the former sheet, so
 * control pointers have to be looked up again. The plug-ins test needs none of this and works on a
 * page by itself.
 */
#include "OptionsSheetTest.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <fstream>
#include <sstream>
#include <vector>

#include "OptionsRig.h"
#include "dialogs/AssociationsPage.h"
#include "dialogs/OptionsPage.h"
#include "dialogs/PluginsPage.h"
#include "engine/Types.h"
#include "settings/Associations.h"
#include "settings/MainSettings.h"

namespace tl::test {

namespace {

// Reads in binary mode so that two reads can be compared byte for byte. A file that cannot be
// opened gives an empty string, the same as an empty file, so a caller that needs the file to
// exist has to check for that.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Compares the whole text of the first column, case included, and returns the first match, or
// nullptr when no row has that text.
QTreeWidgetItem* RowOf(QTreeWidget* list, const QString& text) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == text) return list->topLevelItem(i);
    return nullptr;
}

}  // namespace

void OptionsSheetTest::pagesInOrderWithTabsAtTheBottom() {
    OptionsRig rig;
    OptionsSheet& sheet = rig.Open();
    QCOMPARE(sheet.windowTitle(), QStringLiteral("Options"));
    QCOMPARE(sheet.Tabs()->tabPosition(), QTabWidget::South);
    const QStringList expected = {"Preferences", "Decoder", "Streaming", "Skin", "Associations", "Plug-ins",
                                  "Buttons", "Display", "Lyrics Setting"};
    // Checked before the loop, since a failed QCOMPARE leaves the test and the loop then never
    // asks for a page that is not there.
    QCOMPARE(sheet.PageCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(sheet.Tabs()->tabText(i), expected[i]);
        QVERIFY(sheet.Page(i));
        // The page's own title and the text on its tab are separate values that must agree.
        QCOMPARE(sheet.Page(i)->Title(), expected[i]);
    }
}

void OptionsSheetTest::pagesShowTheSettings() {
    OptionsRig rig;
    // A reference to the live settings, so the lines below change what the next Open() shows.
    MainSettings& s = rig.bridge->Settings();
    s.drawPeek = 0;
    s.resume = 1;
    s.showBubble = 1;
    s.output.bufferMs = 1250;
    s.output.prebufferPercent = 35;
    s.output.fade = 1;
    s.output.alwaysOpenDevice = 1;
    s.streamingBuffer = 40;
    s.streamingPreBuffer = 12;
    s.streamingUseProxy = 1;
    s.streamingProxy = u"proxy.example:3128";
    s.skinFile = u"/skins/dark.gps";
    rig.Open();
    QVERIFY(!rig.Find<QCheckBox>("DrawPeek")->isChecked());
    QVERIFY(rig.Find<QCheckBox>("Resume")->isChecked());
    QVERIFY(rig.Find<QCheckBox>("ShowBubble")->isChecked());
    // PlayOnStart, like ScanCompletely below, is not set above: these two check that a box stays
    // clear when its setting was left alone.
    QVERIFY(!rig.Find<QCheckBox>("PlayOnStart")->isChecked());
    QCOMPARE(rig.Text("bufferLength"), QStringLiteral("1250"));
    QCOMPARE(rig.Text("prebuffer"), QStringLiteral("35"));
    QVERIFY(rig.Find<QCheckBox>("OutputFade")->isChecked());
    QVERIFY(!rig.Find<QCheckBox>("ScanCompletely")->isChecked());
    QVERIFY(rig.Find<QCheckBox>("AlwaysOpenDev")->isChecked());
    // Stream sizes are kept in 2 KB blocks and shown in KB: 40 blocks show as 80, and the 12 of
    // the prebuffer as 24.
    QCOMPARE(rig.Text("streamBuffer"), QStringLiteral("80"));
    QCOMPARE(rig.Text("streamPrebuffer"), QStringLiteral("24"));
    QVERIFY(rig.Find<QCheckBox>("useProxy")->isChecked());
    QCOMPARE(rig.Text("proxy"), QStringLiteral("proxy.example:3128"));
    QCOMPARE(rig.Text("skinFile"), QStringLiteral("/skins/dark.gps"));
}

void OptionsSheetTest::decoderNumbersAreClampedOnOk() {
    struct Case {
        const char* length;
        const char* prebuffer;
        int storedLength;
        int storedPrebuffer;
    };
    // Typed length and prebuffer, then what OK should store. 6000 fits the four digits of the edit
    // but not the range, so it becomes 5000; 150 percent becomes 100 in the same way.
    const Case cases[] = {
        {"10", "0", 20, 0},
        {"6000", "150", 5000, 100},
        {"9999", "100", 5000, 100},
        {"750", "25", 750, 25},
        {"", "", 20, 0},
    };
    OptionsRig rig;
    // All rows share one player, so each sheet opens on the numbers the row before it stored;
    // Type() clears the old text first.
    for (const Case& c : cases) {
        rig.Open();
        rig.Type("bufferLength", QString::fromLatin1(c.length));
        rig.Type("prebuffer", QString::fromLatin1(c.prebuffer));
        rig.sheet->accept();
        const QByteArray what = QByteArray("typed ") + c.length + " and " + c.prebuffer;
        QVERIFY2(rig.bridge->Settings().output.bufferMs == c.storedLength, what);
        QVERIFY2(rig.bridge->Settings().output.prebufferPercent == c.storedPrebuffer, what);
        // The clamped length must reach the engine too, not just the settings.
        QVERIFY2(rig.bridge->EngineOutputOptions().bufferMs == c.storedLength, what);
    }
    // The edits take at most four and three digits, and digits only.
    rig.Open();
    rig.Type("bufferLength", QStringLiteral("12345"));
    // The fifth digit is refused and the first four stay.
    QCOMPARE(rig.Text("bufferLength"), QStringLiteral("1234"));
    rig.Type("prebuffer", QStringLiteral("1x2"));
    // The letter is dropped, and the 2 typed after it still goes in.
    QCOMPARE(rig.Text("prebuffer"), QStringLiteral("12"));
}

void OptionsSheetTest::arrowsChangeOnlyTheText() {
    OptionsRig rig;
    // Chosen 40 below the top, so that one full step of 50 would overshoot and has to stop at
    // 5000.
    rig.bridge->Settings().output.bufferMs = 4960;
    rig.bridge->Settings().output.prebufferPercent = 7;
    rig.Open();
    auto* length = rig.Find<NumberStepEdit>("bufferLength");
    auto* prebuffer = rig.Find<NumberStepEdit>("prebuffer");
    QTest::keyClick(length, Qt::Key_Up);
    QCOMPARE(rig.Text("bufferLength"), QStringLiteral("5000"));
    QTest::keyClick(length, Qt::Key_Down);
    QTest::keyClick(length, Qt::Key_Down);
    // Two steps down from the clamped 5000, not from the 4960 the sheet opened with.
    QCOMPARE(rig.Text("bufferLength"), QStringLiteral("4900"));
    QTest::keyClick(prebuffer, Qt::Key_Down);
    QCOMPARE(rig.Text("prebuffer"), QStringLiteral("2"));
    QTest::keyClick(prebuffer, Qt::Key_Down);
    // From 2 a full step of 5 would go below zero, so it stops at 0.
    QCOMPARE(rig.Text("prebuffer"), QStringLiteral("0"));
    // Until OK, the settings and the engine keep their values.
    QCOMPARE(rig.bridge->Settings().output.bufferMs, 4960);
    QCOMPARE(rig.bridge->Settings().output.prebufferPercent, 7);
    // OK stores the numbers the arrows left in the edits, just as if they had been typed.
    rig.sheet->accept();
    QCOMPARE(rig.bridge->Settings().output.bufferMs, 4900);
    QCOMPARE(rig.bridge->Settings().output.prebufferPercent, 0);
}

void OptionsSheetTest::streamNumbersAreShownDoubled() {
    OptionsRig rig;
    // Remembered because 3 KB or less is not a size to store: OK has to keep this number of
    // blocks.
    const int before = rig.bridge->Settings().streamingBuffer;
    rig.Open();
    rig.Type("streamBuffer", QStringLiteral("3"));
    rig.Type("streamPrebuffer", QStringLiteral("100"));
    rig.sheet->accept();
    QCOMPARE(rig.bridge->Settings().streamingBuffer, before);
    // 100 KB typed is 50 blocks of 2 KB.
    QCOMPARE(rig.bridge->Settings().streamingPreBuffer, 50);
    // Shown again doubled; the arrows step by 2 KB.
    rig.Open();
    QCOMPARE(rig.Text("streamPrebuffer"), QStringLiteral("100"));
    QCOMPARE(rig.Text("streamBuffer"), QString::number(before * 2));
    // One step is one block: 100 KB becomes 102, which the engine gets as 51 blocks further down.
    QTest::keyClick(rig.Find<NumberStepEdit>("streamPrebuffer"), Qt::Key_Up);
    QCOMPARE(rig.Text("streamPrebuffer"), QStringLiteral("102"));
    rig.Type("streamBuffer", QStringLiteral("256"));
    rig.Find<QCheckBox>("useProxy")->setChecked(true);
    rig.Type("proxy", QStringLiteral("127.0.0.1:8080"));
    rig.sheet->accept();
    const StreamingOptions engine = rig.bridge->EngineStreamingOptions();
    // The engine counts in blocks as well, so the 256 KB typed arrive as 128.
    QCOMPARE(engine.blockCount, 128);
    QCOMPARE(engine.prebufferCount, 51);
    QCOMPARE(engine.useProxy, 1);
    QVERIFY(engine.proxy == u"127.0.0.1:8080");
}

void OptionsSheetTest::okSavesAtOnceAndTheEngineTakesItsPart() {
    OptionsRig rig;
    rig.Open();
    rig.Find<QCheckBox>("Resume")->setChecked(true);
    rig.Find<QCheckBox>("DrawPeek")->setChecked(false);
    rig.Type("bufferLength", QStringLiteral("1500"));
    rig.Type("prebuffer", QStringLiteral("40"));
    rig.Find<QCheckBox>("OutputFade")->setChecked(true);
    rig.Find<QCheckBox>("ScanCompletely")->setChecked(true);
    rig.Find<QCheckBox>("SuppressZeroSamples")->setChecked(true);
    rig.Find<QCheckBox>("AlwaysOpenDev")->setChecked(true);
    int applied = 0;
    // Counts the signal from here on; one OK must announce the new options exactly once, however
    // many controls were changed.
    QObject::connect(rig.bridge.get(), &PlayerBridge::optionsApplied, [&applied] { ++applied; });
    rig.sheet->accept();
    QCOMPARE(applied, 1);

    // Written at once: the file on disk has the new values.
    const Registry disk = rig.OnDisk();
    // Each fallback differs from the value expected, so a key missing from the file fails the
    // check instead of passing by chance. That is why the flags that may be 0 or 1 use 99 here.
    QCOMPARE(disk.GetDword(kMainKey, u"Resume").value_or(99), 1u);
    QCOMPARE(disk.GetDword(kMainKey, u"DrawPeek").value_or(99), 0u);
    QCOMPARE(disk.GetDword(kMainKey, u"OutputBufferLen").value_or(0), 1500u);
    QCOMPARE(disk.GetDword(kMainKey, u"OutputPrebuffer").value_or(0), 40u);
    QCOMPARE(disk.GetDword(kMainKey, u"AlwaysOpenDev").value_or(0), 1u);

    // Asked from the engine's side, because saving the settings alone would not prove that the
    // running player took them.
    const OutputOptions engine = rig.bridge->EngineOutputOptions();
    QCOMPARE(engine.bufferMs, 1500);
    QCOMPARE(engine.prebufferPercent, 40);
    QCOMPARE(engine.fade, 1);
    QCOMPARE(engine.scanCompletely, 1);
    QCOMPARE(engine.suppressZeroSamples, 1);
    QCOMPARE(engine.alwaysOpenDevice, 1);
    QVERIFY(!rig.bridge->DrawPeek());
}

void OptionsSheetTest::cancelChangesNothing() {
    OptionsRig rig;
    QVERIFY(rig.bridge->ApplyOptions(rig.bridge->Settings()));   // a settings file to compare with
    const std::string registryPath = rig.home.Path("registry.reg");
    // Taken after the save above and before the sheet opens, so that any later write that alters
    // the file shows up as a difference.
    const std::string fileBefore = ReadAll(registryPath);
    QVERIFY(!fileBefore.empty());
    const MainSettings before = rig.bridge->Settings();
    const OutputOptions engineBefore = rig.bridge->EngineOutputOptions();

    // Stands in for the file chooser and answers OK at once with a file and the sub-folder box
    // ticked. The browse itself thus succeeds, and it is the sheet's Cancel that has to drop its
    // result.
    rig.Open([](ChooserState& state, QWidget*) {
        state.result = {u"/skins/other/x.gps"};
        state.includeSubFolders = true;
        return int(kChooserOk);
    });
    rig.Find<QCheckBox>("DrawPeek")->setChecked(false);
    rig.Find<QCheckBox>("TrayIcon")->setChecked(false);
    rig.Type("bufferLength", QStringLiteral("2000"));
    rig.Type("streamBuffer", QStringLiteral("200"));
    QTest::mouseClick(rig.Find<QPushButton>("skinBrowse"), Qt::LeftButton);
    // Ticks the file types as well, so that Cancel is tried against edits that would end up
    // outside the settings.
    QTest::mouseClick(rig.Find<QPushButton>("checkAll"), Qt::LeftButton);
    int applied = 0;
    QObject::connect(rig.bridge.get(), &PlayerBridge::optionsApplied, [&applied] { ++applied; });
    rig.sheet->reject();

    // Compares the whole settings, which also covers what the browse could have changed, such as
    // the skin file, the last folder and the sub-folder choice.
    QVERIFY(rig.bridge->Settings().SameValues(before));
    QCOMPARE(rig.bridge->EngineOutputOptions().bufferMs, engineBefore.bufferMs);
    QVERIFY(rig.bridge->DrawPeek());
    QCOMPARE(applied, 0);
    QCOMPARE(ReadAll(registryPath), fileBefore);
    // The home folder starts without this file, and the ticks made by "checkAll" must not have
    // created it.
    QVERIFY(!QFile::exists(QString::fromStdString(rig.home.Path("config/mimeapps.list"))));
}

void OptionsSheetTest::editsMadeElsewhereMeanwhileStay() {
    OptionsRig rig;
    rig.Open();
    rig.Find<QCheckBox>("PlayOnStart")->setChecked(true);
    // While the sheet is open: shuffle from the desktop, the window moved.
    rig.bridge->Settings().shuffle = 1;
    // Set after Open(), so the sheet still holds the old position and would put it back if OK
    // copied all its values over the live ones.
    rig.bridge->SetWindowPosition(QPoint(33, 44));
    rig.sheet->accept();
    QCOMPARE(rig.bridge->Settings().playOnStart, 1);
    QCOMPARE(rig.bridge->Settings().shuffle, 1);
    QCOMPARE(rig.bridge->WindowPosition(), QPoint(33, 44));
    // The merged settings are what gets saved: the shuffle set behind the sheet's back is on disk
    // too.
    QCOMPARE(rig.OnDisk().GetDword(kMainKey, u"Shuffle").value_or(0), 1u);
}

void OptionsSheetTest::skinBrowseFillsTheEditAndLastDir() {
    OptionsRig rig;
    rig.bridge->Settings().lastDir = u"/skins/previous";
    std::vector<ChooserState> asked;
    rig.Open([&asked](ChooserState& state, QWidget*) {
        // Copied before the answer is filled in, so it holds what the page asked for and not what
        // the chooser returned.
        asked.push_back(state);
        state.result = {u"/home/me/skins/blue/blue.gps"};
        state.includeSubFolders = true;
        return int(kChooserOk);
    });
    QTest::mouseClick(rig.Find<QPushButton>("skinBrowse"), Qt::LeftButton);
    QCOMPARE(asked.size(), size_t(1));
    QVERIFY(!asked[0].checkBoxes);
    // The extension is passed without a dot.
    QVERIFY(asked[0].extensions == std::vector<std::u16string>{u"gps"});
    QVERIFY(asked[0].initialFolder == u"/skins/previous");
    QVERIFY(!asked[0].includeSubFolders);
    // The chosen path is shown in the edit at once; the settings are checked after OK.
    QCOMPARE(rig.Text("skinFile"), QStringLiteral("/home/me/skins/blue/blue.gps"));
    rig.sheet->accept();
    const MainSettings& s = rig.bridge->Settings();
    QVERIFY(s.skinFile == u"/home/me/skins/blue/blue.gps");
    // The last folder is the chosen path without the file name: "/home/me/skins/blue/blue.gps"
    // leaves "/home/me/skins/blue".
    QVERIFY(s.lastDir == u"/home/me/skins/blue");
    // The chooser's sub-folder tick is kept along with the file, stored as 1.
    QCOMPARE(s.searchSubFolders, 1);
    QVERIFY(rig.bridge->SkinFile() == QStringLiteral("/home/me/skins/blue/blue.gps"));

    // A file in the root: its folder is the root. A typed path is taken as typed.
    rig.Open([](ChooserState& state, QWidget*) {
        state.result = {u"/top.gps"};
        return int(kChooserOk);
    });
    QTest::mouseClick(rig.Find<QPushButton>("skinBrowse"), Qt::LeftButton);
    rig.sheet->accept();
    // Cutting "/top.gps" before its last slash would leave nothing, so the slash itself has to be
    // kept.
    QVERIFY(rig.bridge->Settings().lastDir == u"/");
    rig.Open();
    rig.Type("skinFile", QStringLiteral("/typed/skin.gps"));
    rig.sheet->accept();
    QVERIFY(rig.bridge->Settings().skinFile == u"/typed/skin.gps");
    // Typing a path does not move the last folder: it is still the root from the browse before.
    QVERIFY(rig.bridge->Settings().lastDir == u"/");
}

void OptionsSheetTest::skinBrowseCancelledChangesNothing() {
    OptionsRig rig;
    rig.bridge->Settings().skinFile = u"/skins/kept.gps";
    rig.bridge->Settings().lastDir = u"/skins";
    // The answer is filled in although it returns Cancel, so the page has to go by the return
    // value and not by whether a result is there.
    rig.Open([](ChooserState& state, QWidget*) {
        state.result = {u"/elsewhere/x.gps"};
        state.includeSubFolders = true;
        return int(kChooserCancel);
    });
    QTest::mouseClick(rig.Find<QPushButton>("skinBrowse"), Qt::LeftButton);
    QCOMPARE(rig.Text("skinFile"), QStringLiteral("/skins/kept.gps"));
    // The sheet is closed with OK on purpose: anything the cancelled browse had left in it would
    // be stored now.
    rig.sheet->accept();
    QVERIFY(rig.bridge->Settings().skinFile == u"/skins/kept.gps");
    QVERIFY(rig.bridge->Settings().lastDir == u"/skins");
    QCOMPARE(rig.bridge->Settings().searchSubFolders, 0);
}

void OptionsSheetTest::associationsFollowTheRows() {
    OptionsRig rig;
    // Another program is the default for MP3 files.
    const std::string mimeapps = rig.home.File("config/mimeapps.list",
                                               "[Default Applications]\naudio/mpeg=other-player.desktop\n");
    rig.Open();
    auto* list = rig.Find<QTreeWidget>("types");
    // The rows stand in the order of this list, so each row is compared with the entry of the same
    // index.
    const std::vector<OfferedType> offered = rig.bridge->OfferedFileTypes();
    QCOMPARE(list->topLevelItemCount(), int(offered.size()));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QCOMPARE(list->topLevelItem(i)->text(0), QString::fromStdU16String(offered[size_t(i)].extension));
        QCOMPARE(list->topLevelItem(i)->checkState(0), Qt::Unchecked);
    }
    QVERIFY(RowOf(list, QStringLiteral("m3u")));
    QTreeWidgetItem* mp3 = RowOf(list, QStringLiteral("mp3"));
    QVERIFY(mp3);
    QTest::mouseClick(rig.Find<QPushButton>("checkAll"), Qt::LeftButton);
    QCOMPARE(mp3->checkState(0), Qt::Checked);
    // Nothing is written before OK.
    QVERIFY(ReadAll(mimeapps).find("tunelume.desktop") == std::string::npos);
    rig.sheet->accept();
    QVERIFY(ReadAll(mimeapps).find("audio/mpeg=tunelume.desktop") != std::string::npos);
    // Audio files and playlists belong to different classes, so one type of each is checked.
    QVERIFY(rig.bridge->FileAssociations().IsAssociated(u"mp3", kAudioClass));
    QVERIFY(rig.bridge->FileAssociations().IsAssociated(u"m3u", kPlaylistClass));

    // Shown ticked next time; clearing one row gives the type back to the other program.
    rig.Open();
    // The former list and its rows were deleted with the last sheet; both pointers must be fetched
    // anew before use.
    list = rig.Find<QTreeWidget>("types");
    mp3 = RowOf(list, QStringLiteral("mp3"));
    QCOMPARE(mp3->checkState(0), Qt::Checked);
    QCOMPARE(RowOf(list, QStringLiteral("wav"))->checkState(0), Qt::Checked);
    mp3->setCheckState(0, Qt::Unchecked);
    rig.sheet->accept();
    // The entry that was there before the player took the type over is back, so clearing a row
    // does more than remove the player's own entry.
    QVERIFY(ReadAll(mimeapps).find("audio/mpeg=other-player.desktop") != std::string::npos);
    QVERIFY(!rig.bridge->FileAssociations().IsAssociated(u"mp3", kAudioClass));
    // Clearing mp3 must leave the other types alone.
    QVERIFY(rig.bridge->FileAssociations().IsAssociated(u"wav", kAudioClass));

    // "Clear All" unticks every row.
    rig.Open();
    // Tried on the rows alone: no OK follows, so this part says nothing about the files.
    QTest::mouseClick(rig.Find<QPushButton>("clearAll"), Qt::LeftButton);
    list = rig.Find<QTreeWidget>("types");
    for (int i = 0; i < list->topLevelItemCount(); ++i) QCOMPARE(list->topLevelItem(i)->checkState(0), Qt::Unchecked);
}

void OptionsSheetTest::pluginsPageConfiguresTheSelectedPlugin() {
    std::vector<int> configured;
    // The page gets a plain list of names and a callback, so no player core or real plug-in is
    // needed. The callback records the row index it is given.
    PluginsPage page({QStringLiteral("First decoder"), QStringLiteral("Second decoder")},
                     [&configured](int index, QWidget* on) {
                         QVERIFY(on);
                         configured.push_back(index);
                     });
    page.show();
    // The clicks below aim at a row's place on the screen, so the window has to be up and laid out
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTreeWidget* list = page.List();
    auto* configure = page.findChild<QPushButton*>(QStringLiteral("configure"));
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Second decoder"));
    QVERIFY(!configure->isEnabled());
    // Called directly because a disabled button cannot be clicked; without a selected row it must
    // not reach the callback.
    page.ConfigureSelected();
    QVERIFY(configured.empty());

    // The second row, so that an index stuck at 0 would be noticed.
    list->setCurrentItem(list->topLevelItem(1));
    QVERIFY(configure->isEnabled());
    QTest::mouseClick(configure, Qt::LeftButton);
    QVERIFY(configured == std::vector<int>{1});

    const QRect row0 = list->visualItemRect(list->topLevelItem(0));
    // A double tap is a press and release, then the second press that is the double click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row0.center());
    // Mouse events for the rows go to the viewport, which is also what visualItemRect() measures
    // from. The count may rise by one only, from 1 to 2: the single click selects the row, and the
    // double click configures it.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row0.center());
    QCOMPARE(configured.size(), size_t(2));
    QCOMPARE(configured.back(), 0);
    list->clearSelection();
    // The button follows the selection both ways, so it is disabled again once no row is selected.
    QVERIFY(!configure->isEnabled());

    // The page has nothing to apply.
    MainSettings s;
    const MainSettings before = s;
    // Apply() is still called like on any other page and must leave every value as it was.
    page.Apply(s);
    QVERIFY(s.SameValues(before));
}

}  // namespace tl::test
