// The "Display" page: the eleven auto-off choices, the three boxes, and what Apply stores.
#include <QCheckBox>
#include <QComboBox>

#include "PagesTestSupport.h"
#include "dialogs/DisplayPage.h"
#include "settings/MainSettings.h"

namespace tl::test {

// Checks the page in both directions: settings to widgets when it is built, and widgets back to
// settings when Apply is called. The choice box works by position, so the tests pin the list of
// texts first and then the seconds stored for a sample of positions, with 0 for the first. A
// stored time that matches no choice leaves the box without a selection, and Apply must then keep
// that time while still writing the boxes.
class DisplayPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheChoicesAndTheSettings();
    void applyStoresTheChosenSeconds_data();
    void applyStoresTheChosenSeconds();
    void aValueThatIsNoChoiceIsKept();
};

void DisplayPageTest::showsTheChoicesAndTheSettings() {
    MainSettings settings;
    settings.dispAutoOff = 30;
    settings.dispAutoOn = 1;
    settings.dispEnableBattery = 0;
    settings.alwaysTurnOnBackLight = 1;
    DisplayPage page(settings);
    QCOMPARE(page.Title(), QStringLiteral("Display"));
    QComboBox* choices = page.AutoOff();
    const QStringList want{"Select",  "5 sec.",  "10 sec.",  "15 sec.",  "20 sec.", "30 sec.",
                           "60 sec.", "90 sec.", "120 sec.", "180 sec.", "300 sec."};
    QStringList shown;
    for (int i = 0; i < choices->count(); ++i) shown << choices->itemText(i);
    QCOMPARE(shown, want);
    QCOMPARE(choices->currentText(), QStringLiteral("30 sec."));
    QVERIFY(Named<QCheckBox>(&page, "autoOn")->isChecked());
    QVERIFY(!Named<QCheckBox>(&page, "enableBattery")->isChecked());
    QVERIFY(Named<QCheckBox>(&page, "backlight")->isChecked());

    // Off ("never") is the first choice.
    settings.dispAutoOff = 0;
    // A new page is built because the changed setting is to be read from the start.
    DisplayPage off(settings);
    QCOMPARE(off.AutoOff()->currentIndex(), 0);
}

void DisplayPageTest::applyStoresTheChosenSeconds_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("seconds");
    QTest::newRow("never") << 0 << 0;
    QTest::newRow("5 s") << 1 << 5;
    QTest::newRow("10 s") << 2 << 10;
    // The steps are uneven, so seconds cannot be computed from the position: 6 stands for 60, 10
    // for 300.
    QTest::newRow("60 s") << 6 << 60;
    QTest::newRow("300 s") << 10 << 300;
}

void DisplayPageTest::applyStoresTheChosenSeconds() {
    QFETCH(int, index);
    QFETCH(int, seconds);
    MainSettings settings;
    // Position 4, which no data row uses, so every row has to change the stored value.
    settings.dispAutoOff = 20;
    DisplayPage page(settings);
    page.AutoOff()->setCurrentIndex(index);
    Named<QCheckBox>(&page, "autoOn")->setChecked(true);
    Named<QCheckBox>(&page, "enableBattery")->setChecked(true);
    // The page edits a copy: nothing changes before Apply.
    QCOMPARE(settings.dispAutoOff, 20);
    QCOMPARE(settings.dispAutoOn, 0);
    page.Apply(settings);
    QCOMPARE(settings.dispAutoOff, seconds);
    QCOMPARE(settings.dispAutoOn, 1);
    QCOMPARE(settings.dispEnableBattery, 1);
    // This box was not touched, so its setting comes back as it was.
    QCOMPARE(settings.alwaysTurnOnBackLight, 0);
}

void DisplayPageTest::aValueThatIsNoChoiceIsKept() {
    MainSettings settings;
    settings.dispAutoOff = 45;
    settings.dispEnableBattery = 1;
    DisplayPage page(settings);
    // 45 lies between the choices 30 and 60 and is not rounded to either.
    QCOMPARE(page.AutoOff()->currentIndex(), -1);
    Named<QCheckBox>(&page, "enableBattery")->setChecked(false);
    page.Apply(settings);
    // With position -1 there is nothing to look up, and the old seconds stay.
    QCOMPARE(settings.dispAutoOff, 45);
    QCOMPARE(settings.dispEnableBattery, 0);
}

int RunDisplayPageTests(int argc, char** argv) {
    DisplayPageTest t;
    return QTest::qExec(&t, argc, argv);
}

}  // namespace tl::test

#include "DisplayPageTest.moc"
