#pragma once
// One page of the "Options" sheet. A page fills its controls from the sheet's copy of the settings
// when it is made, and writes them back into that copy only when the sheet's OK applies it; the
// sheet then hands the copy to the player, which saves it at once. Controls carry object names,
// so the tests and the screenshots can find them.
//
// User-interface thread only.
#include <QString>
#include <QWidget>

namespace tl {

class MainSettings;

class OptionsPage : public QWidget {
public:
    explicit OptionsPage(QWidget* parent = nullptr) : QWidget(parent) {}
    // The caption of the page's tab.
    virtual QString Title() const = 0;
    // The controls into `settings` (the sheet's copy). Values out of range are clamped here.
    virtual void Apply(MainSettings& settings) = 0;
};

}  // namespace tl
