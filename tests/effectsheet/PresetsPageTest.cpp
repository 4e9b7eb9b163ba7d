// The Presets page: presets listed from the folder, loaded into the engine, saved from it through
// the name dialog, and deleted.
#include "PresetsPageTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "SheetTestSupport.h"
#include "dialogs/SavePresetDialog.h"
#include "platform/Text.h"
#include "settings/Presets.h"
#include "skin/SmallSlider.h"

namespace tl::test {

namespace {

// Without a presets folder the fallback path lets the file checks fail normally, where reading an
// empty optional would not.
std::u16string Folder() { return PresetsFolder().value_or(u"/nonexistent"); }

std::string Native(const std::u16string& path) { return PathToNative(path); }

// Reads the bytes unchanged. A file that cannot be opened gives an empty string rather than an
// error, so check Exists where that difference matters.
std::string Slurp(const std::u16string& path) {
    std::ifstream in(Native(path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool Exists(const std::u16string& path) { return ::access(Native(path).c_str(), F_OK) == 0; }

// A preset file as an earlier save would have left it ("name.EQF" or any file name).
void Put(const std::u16string& file, const EffectState& state, const PresetGroups& groups = {}) {
    // QVERIFY returns only from the function it stands in: a failed write marks the test as
    // failed, but the calling test goes on.
    QVERIFY(WritePresetFile(Folder() + u"/" + file, state, groups));
}

// Gives the first column in the order the list shows it; tests that do not care about the order
// sort the result.
QStringList Rows(QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) rows << list->topLevelItem(i)->text(0);
    return rows;
}

// Returns -1 when nothing is selected, and the first selected row otherwise.
int SelectedRow(QTreeWidget* list) {
    const QList<QTreeWidgetItem*> s = list->selectedItems();
    return s.isEmpty() ? -1 : list->indexOfTopLevelItem(s.first());
}

// Sets the current item as well as the selection, because key presses act on the current row while
// the buttons follow the selection. If several rows share the text, the first is taken.
void Select(QTreeWidget* list, const QString& text) {
    const QList<QTreeWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    list->clearSelection();
    list->setCurrentItem(found.first());
    found.first()->setSelected(true);
}

// Runs `act` on the modal dialog once it is up (the caller then opens it); closes any modal
// dialog still up after a generous time so a failing test cannot hang.
void OnModalDialog(std::function<void(QDialog*)> act) {
    // The polling function is held by a shared pointer because it runs from timers after this call
    // has returned.
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [act, poll](int left) {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            act(d);
            // If act leaves the dialog open, as when a name is refused, it is rejected on the next
            // turn of the event loop so the caller's blocking click can return. With d as the
            // context, the timer is dropped if the dialog is destroyed first.
            if (d->isVisible()) QTimer::singleShot(0, d, [d] { if (d->isVisible()) d->reject(); });
            *poll = nullptr;
            return;
        }
        // Looks again every 10 ms; starting with 500 tries left, that is about five seconds of
        // waiting for a dialog.
        if (left > 0) QTimer::singleShot(10, [poll, left] { if (*poll) (*poll)(left - 1); });
    };
    QTimer::singleShot(0, [poll] { if (*poll) (*poll)(500); });
}

// The bands fall from 60 to 15 in steps of 5, all different, so a band loaded into the wrong place
// would show.
EffectState Warm() {
    EffectState s;
    s.equalizer.enabled = 1;
    s.equalizer.preamp = 20;
    for (int i = 0; i < 10; ++i) s.equalizer.bands[i] = 60 - 5 * i;
    s.surround.enabled = 1;
    s.surround.rate = 40;
    s.bassBoost = 8;
    return s;
}

}  // namespace

// Follows a preset from its file through the engine to the pages: load changes the engine, and
// each page shows the new values when it comes up. The bass boost is read from the engine
// directly.
void PresetsPageTest::loadedPresetShowsOnTheEqualizerPage() {
    SheetRig rig;
    Put(u"Warm.EQF", Warm());
    Put(u"Bright.EQF", EffectState{});
    EffectSheet& sheet = rig.Sheet();
    sheet.ShowPage(EffectSheet::kPresets);
    auto* list = rig.Find<QTreeWidget>("presets");
    QVERIFY(list);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Name"));
    QStringList rows = Rows(list);
    // Sorted here so the test does not depend on the order in which the folder is listed.
    rows.sort();
    QCOMPARE(rows, (QStringList{"Bright", "Warm"}));
    Select(list, "Warm");
    rig.Find<QPushButton>("load")->click();

    sheet.ShowPage(EffectSheet::kEqualizer);
    QVERIFY(rig.Find<QCheckBox>("equalizer")->isChecked());
    // The preamp slider is reversed, so a stored 20 stands at 44.
    QCOMPARE(rig.Find<QSlider>("preamp")->value(), 64 - 20);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(rig.Find<SmallSlider>(qPrintable(QStringLiteral("band%1").arg(i)))->Position(), 60 - 5 * i);
    sheet.ShowPage(EffectSheet::kSurround);
    QCOMPARE(rig.Find<QSlider>("surroundRate")->value(), 40);
    QCOMPARE(rig.bridge->Effects().bassBoost, 8);
}

void PresetsPageTest::enterAndDoubleClickLoadToo() {
    SheetRig rig;
    EffectState s;
    s.bassBoost = 14;
    Put(u"Deep.EQF", s);
    EffectSheet& sheet = rig.Sheet();
    sheet.ShowPage(EffectSheet::kPresets);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    auto* list = rig.Find<QTreeWidget>("presets");
    Select(list, "Deep");
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(rig.bridge->Effects().bassBoost, 14);
    // The Enter key on a row loads; it does not go on to close the sheet.
    QVERIFY(sheet.isVisible());

    // Back to 0 first, so that the 14 below can only come from the double click's own load.
    rig.bridge->SetBassBoost(0);
    // Emits the signal directly instead of simulating the mouse, which tests the page's response
    // without depending on where the row is drawn.
    Q_EMIT list->itemDoubleClicked(list->topLevelItem(0), 0);
    QCOMPARE(rig.bridge->Effects().bassBoost, 14);
}

// Saves only the equalizer group through the dialog and checks the file, the new row and the
// delete button, which is enabled once a row is selected.
void PresetsPageTest::saveWritesTheChosenGroupsAndSelectsTheRow() {
    SheetRig rig;
    EqualizerSettings eq;
    eq.enabled = 1;
    eq.bands[2] = 7;
    rig.bridge->SetEqualizer(eq);
    rig.bridge->SetBassBoost(9);
    rig.Sheet().ShowPage(EffectSheet::kPresets);
    auto* list = rig.Find<QTreeWidget>("presets");
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(!rig.Find<QPushButton>("delete")->isEnabled());

    // These starting values differ from what the dialog should give, so the checks after the click
    // fail if the dialog code never ran.
    QString startName = "?";
    bool allTicked = false;
    int limit = -1;
    // Must be set up before the click, which blocks while the dialog is open. The captured locals
    // stay valid because the test is still waiting in that click.
    OnModalDialog([&](QDialog* d) {
        auto* dialog = qobject_cast<SavePresetDialog*>(d);
        QVERIFY(dialog);
        startName = dialog->NameEdit()->text();
        limit = dialog->NameEdit()->maxLength();
        allTicked = true;
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) allTicked = allTicked && box->isChecked();
        dialog->NameEdit()->setText("Jazz");
        for (const char* name : {"surround", "chorus", "reverb", "echo", "bassBoost"})
            dialog->findChild<QCheckBox*>(name)->setChecked(false);
        dialog->accept();
    });
    rig.Find<QPushButton>("save")->click();
    QCOMPARE(startName, QString());
    QVERIFY(allTicked);
    // The allowed name length depends on the folder, so it is computed rather than written as a
    // fixed number.
    QCOMPARE(limit, int(PresetNameLimit(Folder())));

    const std::u16string file = Folder() + u"/Jazz.EQF";
    QVERIFY(Exists(file));
    // The file must equal what FormatPreset gives for the same engine state and groups, so this
    // checks the choice of groups and not the file format itself.
    PresetGroups only;
    only.surround = only.chorus3d = only.reverb = only.echo = only.bassBoost = false;
    QCOMPARE(QString::fromStdString(Slurp(file)),
             QString::fromStdString(FormatPreset(rig.bridge->Effects(), only)));
    QCOMPARE(Rows(list), QStringList{"Jazz"});
    QCOMPARE(SelectedRow(list), 0);
    QVERIFY(rig.Find<QPushButton>("delete")->isEnabled());
}

void PresetsPageTest::saveStartsFromTheSelectedRowAndCancelChangesNothing() {
    SheetRig rig;
    Put(u"jazz.EQF", Warm());
    const std::string before = Slurp(Folder() + u"/jazz.EQF");
    // The engine now holds 3 where the file holds 8, so a save that went through despite the
    // cancel would change the file.
    rig.bridge->SetBassBoost(3);
    rig.Sheet().ShowPage(EffectSheet::kPresets);
    auto* list = rig.Find<QTreeWidget>("presets");
    Select(list, "jazz");
    QString startName;
    OnModalDialog([&](QDialog* d) {
        startName = qobject_cast<SavePresetDialog*>(d)->NameEdit()->text();
        d->reject();
    });
    rig.Find<QPushButton>("save")->click();
    QCOMPARE(startName, QStringLiteral("jazz"));
    QCOMPARE(Slurp(Folder() + u"/jazz.EQF"), before);
    QCOMPARE(Rows(list), QStringList{"jazz"});
}

// Names that differ only in case mean the same preset. Saving JAZZ overwrites jazz.EQF and keeps
// the old spelling in the folder and the list. The selection starts on rock, so it must move to
// the row that was saved.
void PresetsPageTest::saveUnderAnotherCaseReplacesTheExistingPreset() {
    SheetRig rig;
    Put(u"jazz.EQF", Warm());
    Put(u"rock.EQF", EffectState{});
    rig.bridge->SetBassBoost(17);
    rig.Sheet().ShowPage(EffectSheet::kPresets);
    auto* list = rig.Find<QTreeWidget>("presets");
    Select(list, "rock");
    OnModalDialog([](QDialog* d) {
        qobject_cast<SavePresetDialog*>(d)->NameEdit()->setText("JAZZ");
        d->accept();
    });
    rig.Find<QPushButton>("save")->click();
    QVERIFY(!Exists(Folder() + u"/JAZZ.EQF"));
    EffectState read;
    QVERIFY(ReadPresetFile(Folder() + u"/jazz.EQF", read));
    QCOMPARE(read.bassBoost, 17);
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().first()->text(0), QStringLiteral("jazz"));
}

// With no row selected the dialog starts with an empty name, and accepting it at once gives a file
// called just .EQF. Its row has empty text but is listed and selected like any other.
void PresetsPageTest::emptyNameIsSavedAsADotFile() {
    SheetRig rig;
    rig.Sheet().ShowPage(EffectSheet::kPresets);
    auto* list = rig.Find<QTreeWidget>("presets");
    OnModalDialog([](QDialog* d) { d->accept(); });
    rig.Find<QPushButton>("save")->click();
    QVERIFY(Exists(Folder() + u"/.EQF"));
    QCOMPARE(Rows(list), QStringList{QString()});
    QCOMPARE(SelectedRow(list), 0);
}

// Each refused character stands between two letters, as in a:b, so it is the character itself that
// is refused and not its place at an end of the name. A dot, spaces and an empty name are
// accepted.
void PresetsPageTest::nameCheckKeepsTheDialogOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    for (const char* c : {"\\", "/", ":", ",", ";", "*", "?", "\"", "<", ">", "|"})
        QTest::newRow(qPrintable(QStringLiteral("refuses %1").arg(c))) << QStringLiteral("a%1b").arg(c) << false;
    QTest::newRow("a dot") << QStringLiteral("a.b") << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("spaces and letters") << QStringLiteral("Late Night") << true;
}

void PresetsPageTest::nameCheckKeepsTheDialogOpen() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    SavePresetDialog dialog(u"", 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // An edit field can only take the focus in an active window, which the focus check at the end
    // relies on.
    dialog.activateWindow();
    dialog.NameEdit()->setText(name);
    // Leaves nothing selected, so a selection found after accept was made by the dialog.
    dialog.NameEdit()->setCursorPosition(0);
    dialog.accept();
    if (accepted) {
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdU16String(dialog.Name()), name);
    } else {
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.NameEdit()->selectedText(), name);
        // Focus may arrive only after more events are handled, so this retries instead of checking
        // once.
        QTRY_VERIFY(dialog.NameEdit()->hasFocus());
    }
}

void PresetsPageTest::deleteRemovesFileAndRow() {
    SheetRig rig;
    Put(u"one.EQF", EffectState{});
    Put(u"two.EQF", EffectState{});
    Put(u"three.EQF", EffectState{});
    rig.Sheet().ShowPage(EffectSheet::kPresets);
    auto* list = rig.Find<QTreeWidget>("presets");
    auto* del = rig.Find<QPushButton>("delete");
    QVERIFY(!del->isEnabled());
    // Clicking a disabled button does nothing in Qt, so the three rows stay.
    del->click();  // nothing selected: nothing goes
    QCOMPARE(list->topLevelItemCount(), 3);

    Select(list, "two");
    QVERIFY(del->isEnabled());
    del->click();
    QVERIFY(!Exists(Folder() + u"/two.EQF"));
    QVERIFY(Exists(Folder() + u"/one.EQF"));
    QVERIFY(!Rows(list).contains("two"));
    QCOMPARE(list->topLevelItemCount(), 2);
    // Whether another row becomes selected after a delete is left open; the button only has to
    // agree with the selection.
    QCOMPARE(del->isEnabled(), !list->selectedItems().isEmpty());

    // The Delete key on a row does the same.
    Select(list, "one");
    QTest::keyClick(list, Qt::Key_Delete);
    QVERIFY(!Exists(Folder() + u"/one.EQF"));
    QCOMPARE(Rows(list), QStringList{"three"});

    // A file gone behind the page's back: the row stays, nothing else happens.
    Select(list, "three");
    // Removes the file directly, leaving the page with a row whose file no longer exists.
    QVERIFY(::unlink(Native(Folder() + u"/three.EQF").c_str()) == 0);
    del->click();
    QCOMPARE(Rows(list), QStringList{"three"});
}

// The list cuts a file name at its first dot, so a.b.EQF appears as a. Loading that row does not
// bring in the 15 stored in a.b.EQF: the bass boost stays at 0.
void PresetsPageTest::dottedNameListsUpToItsDot() {
    SheetRig rig;
    EffectState s;
    s.bassBoost = 15;
    Put(u"a.b.EQF", s);
    rig.Sheet().ShowPage(EffectSheet::kPresets);
    auto* list = rig.Find<QTreeWidget>("presets");
    QCOMPARE(Rows(list), QStringList{"a"});
    Select(list, "a");
    rig.Find<QPushButton>("load")->click();
    QCOMPARE(rig.bridge->Effects().bassBoost, 0);

    // Saving "a.b" again keeps the one row the folder gives.
    OnModalDialog([](QDialog* d) {
        qobject_cast<SavePresetDialog*>(d)->NameEdit()->setText("a.b");
        d->accept();
    });
    rig.Find<QPushButton>("save")->click();
    // Both saves give the same file, so there is still one row, and it is selected even though its
    // text differs from the name typed.
    QCOMPARE(Rows(list), QStringList{"a"});
    QCOMPARE(SelectedRow(list), 0);
}

}  // namespace tl::test
