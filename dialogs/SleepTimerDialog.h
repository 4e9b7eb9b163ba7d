#pragma once
// "Sleep timer": the minutes until playback stops, "Power off" (the output device is closed as
// well) and the "Sleep timer" box that arms the timer on OK or disarms it. While a timer runs
// the box is ticked and the minutes, "Power off" and OK wait until the box is clicked. OK with 0
// minutes keeps the dialog open with the minutes selected.
//
// The minutes' arrows step by one between 1 and 999.
//
// Objects: "minutes", "powerOff", "sleepTimer", and the buttons "ok" and "cancel".
//
// User-interface thread only.
#include <QDialog>
#include <QSpinBox>
#include <functional>

class QCheckBox;
class QPushButton;

namespace tl {

class PlayerBridge;

// The minutes box: typing may give 0 to 999, the arrows keep to 1 to 999.
class SleepMinutesBox : public QSpinBox {
    Q_OBJECT
public:
    explicit SleepMinutesBox(QWidget* parent = nullptr);
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
};

class SleepTimerDialog : public QDialog {
    Q_OBJECT
public:
    // running: a sleep timer counts down now.
    SleepTimerDialog(int minutes, bool powerOff, bool running, QWidget* parent = nullptr);

    // What OK chose.
    int Minutes() const { return minutes_; }
    bool PowerOff() const;
    bool Armed() const;

    SleepMinutesBox* MinutesBox() const { return edit_; }

    void accept() override;

private:
    void BoxClicked();

    SleepMinutesBox* edit_ = nullptr;
    QCheckBox* powerOff_ = nullptr;
    QCheckBox* armed_ = nullptr;
    QPushButton* ok_ = nullptr;
    int minutes_ = 0;
};

// "Sleep timer...": runs the dialog over `parent` with the settings and the timer's state; on OK
// stores "SleepMinutes" and "SleepPowerOff" and hands arm the box's state.
void ShowSleepTimerDialog(PlayerBridge& bridge, QWidget* parent, const std::function<void(bool)>& arm);

}  // namespace tl
