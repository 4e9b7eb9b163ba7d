// "Sleep timer": 0 minutes keeps it open, the arrows' limits, the running timer's locked state,
// and through the window's command: OK arms or disarms the window's timer and stores the values.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "PagesTestSupport.h"
#include "dialogs/SleepTimerDialog.h"
#include "settings/MainSettings.h"
#include "shell/window/WindowCommands.h"
#include "tests/menus/MenuTestSupport.h"

namespace tl::test {

namespace {

// Drives the sleep dialog with real key presses and clicks, first alone and then through the
// window's command. Clearing the field before typing lets an empty text stand for an emptied
// field. The dialog takes minutes, the power-off choice and whether a timer is running; a running
// timer locks the fields until its box is unticked. The last test runs the command three times
// over one window, to arm, cancel and disarm, so each run depends on the state left by the one
// before.
void Type(SleepMinutesBox* box, const QString& text) {
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

}  // namespace

class SleepTimerDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void zeroMinutesKeepsItOpenWithTheMinutesFocused();
    void arrowsStepBetweenOneAnd999_data();
    void arrowsStepBetweenOneAnd999();
    void aRunningTimerWaitsForTheBox();
    void okArmsOrDisarmsTheWindowsTimer();
};

void SleepTimerDialogTest::zeroMinutesKeepsItOpenWithTheMinutesFocused() {
    SleepTimerDialog dialog(30, true, false);
    dialog.show();
    SleepMinutesBox* minutes = dialog.MinutesBox();
    QCOMPARE(minutes->cleanText(), QStringLiteral("30"));
    QVERIFY(minutes->isEnabled());
    QVERIFY(!Named<QCheckBox>(&dialog, "sleepTimer")->isChecked());
    auto* ok = Named<QPushButton>(&dialog, "ok");

    // An emptied field counts as 0 minutes and is refused in the same way.
    for (const QString& typed : {QStringLiteral("0"), QStringLiteral("")}) {
        Type(minutes, typed);
        // Focus is moved away first, so finding it on the minutes afterwards shows that OK put it
        // there.
        Named<QCheckBox>(&dialog, "powerOff")->setFocus();
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        // A dialog that was not closed has this result too, so the visibility check above is the
        // one that tells them apart.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(minutes));
    }

    Type(minutes, QStringLiteral("15"));
    QTest::mouseClick(Named<QCheckBox>(&dialog, "sleepTimer"), Qt::LeftButton);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Minutes(), 15);
    QVERIFY(dialog.Armed());
    QVERIFY(dialog.PowerOff());
}

void SleepTimerDialogTest::arrowsStepBetweenOneAnd999_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("want");
    QTest::newRow("up") << 30 << 1 << 31;
    QTest::newRow("up from 998") << 998 << 1 << 999;
    QTest::newRow("up at 999") << 999 << 1 << 999;
    // The field can hold 0, but the arrows do not lead there: from 0 both directions end at 1.
    QTest::newRow("up from 0") << 0 << 1 << 1;
    QTest::newRow("down") << 30 << -1 << 29;
    QTest::newRow("down at 1") << 1 << -1 << 1;
    QTest::newRow("down from 0") << 0 << -1 << 1;
    // Goes 3, 2, 1 and then stays at 1 for the third press.
    QTest::newRow("three down") << 3 << -3 << 1;
}

void SleepTimerDialogTest::arrowsStepBetweenOneAnd999() {
    QFETCH(int, start);
    QFETCH(int, steps);
    QFETCH(int, want);
    SleepTimerDialog dialog(start, false, false);
    SleepMinutesBox* minutes = dialog.MinutesBox();
    // Confirms that the start value was taken unchanged, 0 included, before any step is judged.
    QCOMPARE(minutes->cleanText().toInt(), start);
    const Qt::Key arrow = steps > 0 ? Qt::Key_Up : Qt::Key_Down;
    for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(minutes, arrow);
    QCOMPARE(minutes->cleanText().toInt(), want);
}

void SleepTimerDialogTest::aRunningTimerWaitsForTheBox() {
    SleepTimerDialog dialog(12, false, true);
    dialog.show();
    auto* box = Named<QCheckBox>(&dialog, "sleepTimer");
    auto* ok = Named<QPushButton>(&dialog, "ok");
    QVERIFY(box->isChecked());
    QVERIFY(!dialog.MinutesBox()->isEnabled());
    QVERIFY(!Named<QCheckBox>(&dialog, "powerOff")->isEnabled());
    QVERIFY(!ok->isEnabled());
    // Called directly, past the disabled button: the dialog itself has to refuse while the timer
    // is locked.
    dialog.accept();
    QVERIFY(dialog.isVisible());

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    QVERIFY(dialog.MinutesBox()->isEnabled());
    QVERIFY(Named<QCheckBox>(&dialog, "powerOff")->isEnabled());
    QVERIFY(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // OK after unticking means disarm; the minutes and the power-off choice still come back as
    // they were given.
    QVERIFY(!dialog.Armed());
    QCOMPARE(dialog.Minutes(), 12);
    QVERIFY(!dialog.PowerOff());
}

void SleepTimerDialogTest::okArmsOrDisarmsTheWindowsTimer() {
    WindowRig rig("pages-sleep");
    // A reference, so the checks below see what the command stores in the bridge's settings.
    MainSettings& settings = rig.bridge->Settings();
    QVERIFY(!rig.window->SleepTimerActive());

    // Ticked: armed for 7 minutes without closing the output.
    WhenModal<SleepTimerDialog>([](SleepTimerDialog* d) {
        Type(d->MinutesBox(), QStringLiteral("7"));
        Named<QCheckBox>(d, "powerOff")->setChecked(false);
        // The tick is what arms the timer; typing minutes and pressing OK without it would leave
        // it off.
        QTest::mouseClick(Named<QCheckBox>(d, "sleepTimer"), Qt::LeftButton);
        QTest::mouseClick(Named<QPushButton>(d, "ok"), Qt::LeftButton);
    });
    rig.window->RunCommand(kCmdSleepTimer);
    QVERIFY(rig.window->SleepTimerActive());
    // The window and the bridge are both asked, since the two must agree on whether the timer
    // runs.
    QVERIFY(rig.bridge->SleepTimerArmed());
    QCOMPARE(settings.sleepMinutes, 7);
    QCOMPARE(settings.sleepPowerOff, 0);

    // Cancel changes nothing, whatever was typed.
    bool locked = false;
    WhenModal<SleepTimerDialog>([&locked](SleepTimerDialog* d) {
        // Read before anything is clicked, as the next click unlocks the fields.
        locked = !d->MinutesBox()->isEnabled() && Named<QCheckBox>(d, "sleepTimer")->isChecked();
        // Needed before typing, because a disabled minutes field takes no keys.
        QTest::mouseClick(Named<QCheckBox>(d, "sleepTimer"), Qt::LeftButton);
        Type(d->MinutesBox(), QStringLiteral("99"));
        QTest::mouseClick(Named<QPushButton>(d, "cancel"), Qt::LeftButton);
    });
    rig.window->RunCommand(kCmdSleepTimer);
    QVERIFY(locked);
    QVERIFY(rig.window->SleepTimerActive());
    // Neither the unticked box nor the typed 99 may have got through; the timer armed with 7 is
    // still on.
    QCOMPARE(settings.sleepMinutes, 7);

    // Unticked: disarmed.
    WhenModal<SleepTimerDialog>([](SleepTimerDialog* d) {
        // The box opens ticked because the timer runs, so one click unticks it.
        QTest::mouseClick(Named<QCheckBox>(d, "sleepTimer"), Qt::LeftButton);
        QTest::mouseClick(Named<QPushButton>(d, "ok"), Qt::LeftButton);
    });
    rig.window->RunCommand(kCmdSleepTimer);
    QVERIFY(!rig.window->SleepTimerActive());
    QVERIFY(!rig.bridge->SleepTimerArmed());
    QVERIFY(!settings.sleepTimerRunning);
    // Disarming keeps the minutes, ready for the next time the dialog opens.
    QCOMPARE(settings.sleepMinutes, 7);
}

int RunSleepTimerDialogTests(int argc, char** argv) {
    SleepTimerDialogTest t;
    return QTest::qExec(&t, argc, argv);
}

}  // namespace tl::test

#include "SleepTimerDialogTest.moc"
