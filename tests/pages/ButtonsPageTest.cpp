// The "Buttons" page: the key names, the rows and their keys, taking the next key pressed, a key
// held by one row only, "Un-map", "Reset" and what Apply writes into the key map.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "PagesTestSupport.h"
#include "dialogs/ButtonsPage.h"
#include "settings/ButtonAssignments.h"
#include "settings/HardwareButtons.h"
#include "settings/MainSettings.h"
#include "shell/window/KeyCodes.h"

namespace tl::test {

namespace {

// Drives the key page as a user would and checks two results: the key names in the list's second
// column and the bindings Apply writes back. A test fills a MainSettings, builds the page from it,
// sends keys or clicks to the list, then calls Apply and compares the key map. Key presses become
// bindings only while the page is capturing, which starts when it is shown and ends with the first
// key taken; Return starts it again. A binding is written here as flags, key number and command
// number, and these row constants are positions in the list, not command numbers.
constexpr int kRowPlayPause = 0;
constexpr int kRowStop = 2;
constexpr int kRowRew = 4;
constexpr int kRowFF = 5;
constexpr int kRowNext = 6;

QString KeyShown(ButtonsPage& page, int row) { return page.List()->topLevelItem(row)->text(1); }

std::vector<KeyBinding> Bindings(const MainSettings& s) { return s.keyMap.Bindings(); }

}  // namespace

class ButtonsPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyNames_data();
    void keyNames();
    void qtKeysGiveTheHandheldNumbers();
    void rowsListEveryCommandWithItsKey();
    void givingLeftToNextTakesItFromRew();
    void captureTakesTheNextKeyPressOnly();
    void returnAsksForAKeyAndEscapeOnlyCancelsTheWait();
    void unmapFromTheContextMenuClearsTheRow();
    void resetGivesTheThreeBindings();
    void applyKeepsBindingsThePageDoesNotList();

private:
    // A page over `settings`, shown (so it waits for a key) with `row` selected.
    std::unique_ptr<ButtonsPage> Shown(const MainSettings& settings, int row) {
        auto page = std::make_unique<ButtonsPage>(settings);
        page->show();
        // The window is activated and the list focused before the row is chosen; choosing a row
        // leaves the wait that began with show() running, as the tests check with Capturing().
        page->activateWindow();
        page->List()->setFocus();
        page->List()->setCurrentItem(page->List()->topLevelItem(row));
        return page;
    }
};

void ButtonsPageTest::keyNames_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    // The value for no key is 0xFFFF. Zero is treated as an ordinary unnamed key and reads "APP
    // 0", so the two must not be mixed up.
    QTest::newRow("none") << 0xFFFF << "(None)";
    QTest::newRow("action") << 0x0D << "Action";
    QTest::newRow("left") << 0x25 << "Left";
    QTest::newRow("down") << 0x28 << "Down";
    QTest::newRow("button3") << 0xC3 << "Button3";
    QTest::newRow("button6") << 0xC6 << "Button6";
    // Two key numbers share this name, so a shown name cannot be turned back into one number.
    QTest::newRow("remote1 with the Windows key") << 0xCA << "Remote1";
    QTest::newRow("remote1 plain") << 0x8E << "Remote1";
    QTest::newRow("remote7") << 0x88 << "Remote7";
    // A key without a name of its own shows its number in decimal: 0x90 is 144.
    QTest::newRow("num lock") << 0x90 << "APP 144";
    QTest::newRow("letter A") << 0x41 << "APP 65";
    QTest::newRow("zero") << 0 << "APP 0";
}

void ButtonsPageTest::keyNames() {
    QFETCH(int, key);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdU16String(KeyName(uint16_t(key))), name);
}

void ButtonsPageTest::qtKeysGiveTheHandheldNumbers() {
    const std::pair<int, int> cases[] = {
        {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},    {Qt::Key_Left, 0x25},      {Qt::Key_Up, 0x26},
        {Qt::Key_Right, 0x27},  {Qt::Key_Down, 0x28},     {Qt::Key_A, 0x41},         {Qt::Key_Z, 0x5A},
        {Qt::Key_0, 0x30},      {Qt::Key_9, 0x39},        {Qt::Key_F1, 0x70},        {Qt::Key_F24, 0x87},
        {Qt::Key_NumLock, 0x90}, {Qt::Key_MediaNext, 0xB0}, {Qt::Key_VolumeUp, 0xAF},
        {Qt::Key_MediaTogglePlayPause, 0xB3}, {Qt::Key_Shift, 0}, {Qt::Key_Comma, 0xBC}, {Qt::Key_LaunchA, 0xCA},
    };
    // Return and Enter fall together on 0x0D, and Shift alone gives 0, meaning there is no key to
    // store yet.
    for (const auto& [qt, vk] : cases) QCOMPARE(int(VirtualKeyFromQt(qt, Qt::NoModifier)), vk);
    QCOMPARE(int(KeyBinding::kAlways | ModifierFlagsFromQt(Qt::NoModifier)), 0x01);
    // The modifiers add bits to the base flag 0x01: Shift and Alt together give 0x14, so 0x15;
    // Ctrl and Meta together give 0x28, so 0x29.
    QCOMPARE(int(KeyBinding::kAlways | ModifierFlagsFromQt(Qt::ShiftModifier | Qt::AltModifier)), 0x15);
    QCOMPARE(int(KeyBinding::kAlways | ModifierFlagsFromQt(Qt::ControlModifier | Qt::MetaModifier)), 0x29);
}

void ButtonsPageTest::rowsListEveryCommandWithItsKey() {
    MainSettings settings;
    // Set by hand so that the unticked box further down is known to come from the settings.
    settings.releaseKeyMap = 0;
    ButtonsPage page(settings);
    QCOMPARE(page.Title(), QStringLiteral("Buttons"));
    QTreeWidget* list = page.List();
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Functions"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Key"));
    QCOMPARE(list->topLevelItemCount(), 27);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Play/Pause"));
    QCOMPARE(list->topLevelItem(26)->text(0), QStringLiteral("Exit"));
    QCOMPARE(list->topLevelItem(22)->text(0), QStringLiteral("Show/Hide"));
    // The default map: Action plays and pauses; nothing else has a key.
    QCOMPARE(KeyShown(page, kRowPlayPause), QStringLiteral("Action"));
    for (int row = 1; row < 27; ++row) QCOMPARE(KeyShown(page, row), QStringLiteral("(None)"));
    QVERIFY(!Named<QCheckBox>(&page, "releaseKeyMap")->isChecked());
    // This page has not been shown yet, so it is not waiting and the status has its idle text.
    QCOMPARE(Named<QLabel>(&page, "keyStatus")->text(), QStringLiteral("Action=Select"));

    // Columns share what the scroll bar leaves, two thirds to the command.
    page.resize(300, 400);
    page.show();
    QTRY_VERIFY(list->viewport()->width() > 0);
    const int width = list->viewport()->width();
    // The division is cut down and the second column takes the remainder, so the sum is exact: a
    // width of 280 gives 186 and 94.
    QCOMPARE(list->columnWidth(0), width * 2 / 3);
    QCOMPARE(list->columnWidth(0) + list->columnWidth(1), width);
}

void ButtonsPageTest::givingLeftToNextTakesItFromRew() {
    MainSettings settings;
    settings.keyMap = KeyMap::ResetBindings();
    auto page = Shown(settings, kRowNext);
    QCOMPARE(KeyShown(*page, kRowRew), QStringLiteral("Left"));
    QVERIFY(page->Capturing());

    // Taken by the wait that show() began; without it, Left would be an ordinary key for the list.
    QTest::keyClick(page->List(), Qt::Key_Left);
    QCOMPARE(KeyShown(*page, kRowNext), QStringLiteral("Left"));
    QCOMPARE(KeyShown(*page, kRowRew), QStringLiteral("(None)"));
    // Only the row that had it lost it.
    QCOMPARE(KeyShown(*page, kRowPlayPause), QStringLiteral("Action"));
    QCOMPARE(KeyShown(*page, kRowFF), QStringLiteral("Right"));

    // The same key with a modifier still leaves its old row: the window would never reach a
    // second binding of a key.
    page->List()->setCurrentItem(page->List()->topLevelItem(kRowStop));
    // The first key ended the wait, so Return has to open a new one before Ctrl+Right can be
    // taken.
    QTest::keyClick(page->List(), Qt::Key_Return);
    QTest::keyClick(page->List(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(KeyShown(*page, kRowStop), QStringLiteral("Right"));
    QCOMPARE(KeyShown(*page, kRowFF), QStringLiteral("(None)"));

    page->Apply(settings);
    // Apply writes in row order, not by command or key number: Play/Pause (row 0), Stop (row 2),
    // Next (row 6). Rew and FF lost their keys and leave no entry behind.
    const std::vector<KeyBinding> want{{0x01, 0x0D, 40027}, {0x01 | KeyBinding::kCtrl, 0x27, 40036}, {0x01, 0x25, 40038}};
    QCOMPARE(Bindings(settings), want);
}

void ButtonsPageTest::captureTakesTheNextKeyPressOnly() {
    MainSettings settings;
    auto page = Shown(settings, kRowStop);
    QVERIFY(page->Capturing());
    // A modifier alone waits for its key; Ctrl+F5 is what is stored.
    QTest::keyPress(page->List(), Qt::Key_Control);
    QVERIFY(page->Capturing());
    QTest::keyClick(page->List(), Qt::Key_F5, Qt::ControlModifier);
    QVERIFY(!page->Capturing());
    // F5 is 0x74, which is 116. The modifier is not part of the shown name, so the flags are
    // checked on the row itself.
    QCOMPARE(KeyShown(*page, kRowStop), QStringLiteral("APP 116"));
    QCOMPARE(page->Rows().Row(kRowStop).flags, uint8_t(0x01 | KeyBinding::kCtrl));

    // The next press is the list's again: Down moves the selection and is given to nobody.
    QTest::keyClick(page->List(), Qt::Key_Down);
    // Checking the selection as well as the key names shows that the list really handled the
    // press, not merely that the page ignored it.
    QCOMPARE(page->List()->indexOfTopLevelItem(page->List()->currentItem()), kRowStop + 1);
    for (int row = 0; row < 27; ++row) QVERIFY(KeyShown(*page, row) != QStringLiteral("Down"));

    // Becoming visible again waits for a key again; hiding stops waiting.
    page->hide();
    QVERIFY(!page->Capturing());
    page->show();
    QVERIFY(page->Capturing());
}

void ButtonsPageTest::returnAsksForAKeyAndEscapeOnlyCancelsTheWait() {
    MainSettings settings;
    auto page = Shown(settings, kRowNext);
    auto* status = Named<QLabel>(page.get(), "keyStatus");
    QTest::keyClick(page->List(), Qt::Key_Down);   // taken: Down goes to Next
    QCOMPARE(KeyShown(*page, kRowNext), QStringLiteral("Down"));

    // With no wait running, Return is the request for a key and is not stored as one.
    QTest::keyClick(page->List(), Qt::Key_Return);
    QVERIFY(page->Capturing());
    QCOMPARE(status->text(), QStringLiteral("Press any key..."));
    QTest::keyClick(page->List(), Qt::Key_MediaNext);
    // The media key has no name in the table and shows its number, 0xB0, as 176.
    QCOMPARE(KeyShown(*page, kRowNext), QStringLiteral("APP 176"));
    QCOMPARE(status->text(), QStringLiteral("Action=Select"));

    // Escape after the prompt ends the wait and nothing else; the row keeps its key.
    QTest::keyClick(page->List(), Qt::Key_Return);
    QTest::keyClick(page->List(), Qt::Key_Escape);
    QVERIFY(!page->Capturing());
    QCOMPARE(status->text(), QStringLiteral("Action=Select"));
    QCOMPARE(KeyShown(*page, kRowNext), QStringLiteral("APP 176"));
    // Escape is key 27, so a row that had wrongly taken it would read "APP 27".
    for (int row = 0; row < 27; ++row) QVERIFY(KeyShown(*page, row) != QStringLiteral("APP 27"));
}

void ButtonsPageTest::unmapFromTheContextMenuClearsTheRow() {
    MainSettings settings;
    settings.keyMap = KeyMap::ResetBindings();
    auto page = Shown(settings, kRowPlayPause);
    QTreeWidget* list = page->List();
    // The pointer is put on FF while Play/Pause is selected, so clearing the selected row instead
    // would be noticed.
    const QPoint onFF = list->visualItemRect(list->topLevelItem(kRowFF)).center();
    bool offered = false;
    // Must be set up before the signal is emitted: the menu is handled while that call runs, and
    // the timer inside WhenPopup finds it from the event loop. The flag proves that a menu came up
    // at all.
    WhenPopup([&offered](QMenu* menu) {
        QCOMPARE(menu->objectName(), QStringLiteral("keyMenu"));
        auto* unmap = menu->findChild<QAction*>(QStringLiteral("unmap"));
        QVERIFY(unmap);
        QCOMPARE(unmap->text(), QStringLiteral("Un-map"));
        offered = true;
        // Return triggers the menu's active action, so the entry is made active first.
        menu->setActiveAction(unmap);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    Q_EMIT list->customContextMenuRequested(onFF);
    QVERIFY(offered);
    // The row under the pointer is the one cleared.
    QCOMPARE(KeyShown(*page, kRowFF), QStringLiteral("(None)"));
    QCOMPARE(KeyShown(*page, kRowRew), QStringLiteral("Left"));
    QCOMPARE(KeyShown(*page, kRowPlayPause), QStringLiteral("Action"));
    page->Apply(settings);
    // The cleared row is left out of the map instead of being written with an empty key.
    const std::vector<KeyBinding> want{{0x01, 0x0D, 40027}, {0x01, 0x25, 40074}};
    QCOMPARE(Bindings(settings), want);
}

void ButtonsPageTest::resetGivesTheThreeBindings() {
    MainSettings settings;
    // Starts far from the reset state: Up on Stop, Action on Next, and F1 on 40010, a command
    // without a row.
    settings.keyMap.Assign({{0x01, 0x26, 40036}, {0x01, 0x0D, 40038}, {0x01, 0x70, 40010}});
    auto page = Shown(settings, kRowStop);
    QCOMPARE(KeyShown(*page, kRowStop), QStringLiteral("Up"));
    QTest::mouseClick(Named<QPushButton>(page.get(), "reset"), Qt::LeftButton);
    QCOMPARE(KeyShown(*page, kRowPlayPause), QStringLiteral("Action"));
    QCOMPARE(KeyShown(*page, kRowRew), QStringLiteral("Left"));
    QCOMPARE(KeyShown(*page, kRowFF), QStringLiteral("Right"));
    QCOMPARE(KeyShown(*page, kRowStop), QStringLiteral("(None)"));
    QCOMPARE(KeyShown(*page, kRowNext), QStringLiteral("(None)"));
    page->Apply(settings);
    // The whole map is compared, so Reset also drops the F1 binding that no row shows; an ordinary
    // Apply would keep it.
    QCOMPARE(settings.keyMap, KeyMap::ResetBindings());
}

void ButtonsPageTest::applyKeepsBindingsThePageDoesNotList() {
    // 40010 ("Options...") is not one of the page's commands: nothing shows it, so nothing on the
    // page may drop it, until its key is given to a row.
    MainSettings settings;
    settings.keyMap.Assign({{0x01, 0x70, 40010}, {0x01, 0x26, 40036}, {0x01, 0x22, 40034}});
    {
        ButtonsPage page(settings);
        Named<QCheckBox>(&page, "releaseKeyMap")->setChecked(false);
        // Applied to a copy, so the second half can start again from the same three bindings.
        MainSettings out = settings;
        page.Apply(out);
        // Listed commands come first in row order and the unlisted one follows, so 40010 moves
        // from the front to the end.
        const std::vector<KeyBinding> want{{0x01, 0x26, 40036}, {0x01, 0x22, 40034}, {0x01, 0x70, 40010}};
        QCOMPARE(Bindings(out), want);
        // The index follows the new order: 40034 stood at 2 in the source map and is at 1 now.
        QCOMPARE(out.keyMap.ShowHideIndex(), 1);
        QCOMPARE(out.releaseKeyMap, 0);
    }
    auto page = Shown(settings, kRowNext);
    QTest::keyClick(page->List(), Qt::Key_F1);
    MainSettings out = settings;
    page->Apply(out);
    // F1 now belongs to Next, so the 40010 entry is gone and no key is bound twice. Next lies
    // between Stop and Show/Hide in the list, hence its place here.
    const std::vector<KeyBinding> want{{0x01, 0x26, 40036}, {0x01, 0x70, 40038}, {0x01, 0x22, 40034}};
    QCOMPARE(Bindings(out), want);
    QCOMPARE(out.releaseKeyMap, 1);
}

int RunButtonsPageTests(int argc, char** argv) {
    ButtonsPageTest t;
    return QTest::qExec(&t, argc, argv);
}

}  // namespace tl::test

#include "ButtonsPageTest.moc"
