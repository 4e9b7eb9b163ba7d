#pragma once
// The "Display" options page: how long the display may stay on without input while playing (11
// choices, "Select" meaning never) and the three boxes "Auto turn on " ("DispAutoOn"), "Enable at
// battery use" ("DispEnableBattery") and "Auto turn on backlight" ("AlwaysTurnOnBackLight").
// A "DispAutoOff" that is none of the choices selects nothing and is kept by Apply.
//
// Objects: "autoOff", "autoOn", "enableBattery", "backlight".
//
// User-interface thread only.
#include "dialogs/OptionsPage.h"

class QCheckBox;
class QComboBox;

namespace tl {

class DisplayPage : public OptionsPage {
    Q_OBJECT
public:
    explicit DisplayPage(const MainSettings& settings, QWidget* parent = nullptr);

    QString Title() const override;
    void Apply(MainSettings& settings) override;

    QComboBox* AutoOff() const { return autoOff_; }

private:
    QComboBox* autoOff_ = nullptr;
    QCheckBox* autoOn_ = nullptr;
    QCheckBox* enableBattery_ = nullptr;
    QCheckBox* backlight_ = nullptr;
};

}  // namespace tl
