/*
 * Lets the user arm, change or switch off the sleep timer. ShowSleepTimerDialog fills the dialog
 * from the settings, runs it, and on OK stores the values before telling the caller whether to
 * arm. If the timer is already running, the controls start locked and the first click on the box
 * unlocks them. The minutes edit's enabled state doubles as that lock: BoxClicked and accept()
 * both test it.
 */
#include "dialogs/SleepTimerDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/PageHeading.h"
#include "settings/MainSettings.h"
#include "shell/window/PlayerBridge.h"

namespace tl {

namespace {

constexpr int kMostMinutes = 999;

}  // namespace

SleepMinutesBox::SleepMinutesBox(QWidget* parent) : QSpinBox(parent) {
    // Zero stays in range so that a stored 0 can be shown, though accept() refuses it.
    setRange(0, kMostMinutes);
    setAccelerated(true);
}

// Steps one at a time within 1 to 999 without wrapping: up 10 from 995 stops at 999, and down from
// 0 gives 1.
void SleepMinutesBox::stepBy(int steps) {
    // Taken from the text, so a number still being typed counts; an empty edit reads as 0, and one
    // step up gives 1.
    int v = cleanText().toInt();
    for (; steps > 0; --steps) v = v >= kMostMinutes - 1 ? kMostMinutes : v + 1;
    for (; steps < 0; ++steps) v = std::max(v - 1, 1);
    setValue(v);
    selectAll();
}

QAbstractSpinBox::StepEnabled SleepMinutesBox::stepEnabled() const {
    // Both arrows stay live: down from 0 or 1 still lands on 1.
    return isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
}

SleepTimerDialog::SleepTimerDialog(int minutes, bool powerOff, bool running, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Sleep timer"));
    setObjectName(QStringLiteral("sleepTimerDialog"));

    armed_ = new QCheckBox(tr("Sleep timer"), this);
    armed_->setObjectName(QStringLiteral("sleepTimer"));
    armed_->setChecked(running);
    edit_ = new SleepMinutesBox(this);
    edit_->setObjectName(QStringLiteral("minutes"));
    edit_->setValue(std::clamp(minutes, 0, kMostMinutes));
    powerOff_ = new QCheckBox(tr("Power off"), this);
    powerOff_->setObjectName(QStringLiteral("powerOff"));
    powerOff_->setChecked(powerOff);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SleepTimerDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(armed_, &QCheckBox::clicked, this, &SleepTimerDialog::BoxClicked);

    // While the timer runs, what it was armed with stays as it is until the box is clicked.
    edit_->setEnabled(!running);
    powerOff_->setEnabled(!running);
    ok_->setEnabled(!running);

    auto* row = new QHBoxLayout;
    row->addWidget(edit_);
    row->addWidget(new QLabel(tr("min."), this), 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(MakePageHeading(windowTitle(), this));
    layout->addWidget(armed_);
    layout->addLayout(row);
    layout->addWidget(powerOff_);
    layout->addStretch(1);
    layout->addWidget(buttons);
    if (!running) edit_->setFocus();
}

bool SleepTimerDialog::PowerOff() const { return powerOff_->isChecked(); }
bool SleepTimerDialog::Armed() const { return armed_->isChecked(); }

// The click that unlocks the controls has also unticked the box, so pressing OK next reports the
// timer as not armed. Later clicks only change the tick.
void SleepTimerDialog::BoxClicked() {
    if (edit_->isEnabled()) return;
    edit_->setEnabled(true);
    powerOff_->setEnabled(true);
    ok_->setEnabled(true);
}

void SleepTimerDialog::accept() {
    // While the controls are locked there is nothing to confirm, even if accept() is reached
    // without the OK button.
    if (!edit_->isEnabled()) return;
    const int minutes = edit_->cleanText().toInt();
    // An empty edit also reads as 0. The check applies even when the box is unticked, so minutes_
    // is only ever set to a positive number.
    if (minutes <= 0) {
        edit_->setFocus();
        edit_->selectAll();
        return;
    }
    minutes_ = minutes;
    QDialog::accept();
}

void ShowSleepTimerDialog(PlayerBridge& bridge, QWidget* parent, const std::function<void(bool)>& arm) {
    MainSettings& settings = bridge.Settings();
    SleepTimerDialog dialog(settings.sleepMinutes, settings.sleepPowerOff != 0, bridge.SleepTimerArmed(), parent);
    // Cancel leaves both the settings and the timer untouched.
    if (dialog.exec() != QDialog::Accepted) return;
    settings.sleepMinutes = dialog.Minutes();
    settings.sleepPowerOff = dialog.PowerOff() ? 1 : 0;
    // Called last, so the callback finds the new minutes already in the settings; it gets false
    // when the box is unticked.
    if (arm) arm(dialog.Armed());
}

}  // namespace tl
