#pragma once
// "Save Presets": the name of a preset and the effect groups it keeps. OK refuses a name holding
// a character a preset's file name cannot have (\ / : , ; * ? " < > |) by staying open with the
// whole name selected; the empty name is accepted. The name is limited so that the preset's whole
// path fits the handheld's 260 characters.
//
// User-interface thread only.
#include <QDialog>
#include <string>

#include "settings/Presets.h"

class QCheckBox;
class QLineEdit;

namespace tl {

class SavePresetDialog : public QDialog {
    Q_OBJECT
public:
    // Every group starts ticked; the name edit starts with `name`.
    SavePresetDialog(const std::u16string& name, size_t maxNameLength, QWidget* parent = nullptr);

    std::u16string Name() const;
    PresetGroups Groups() const;

    QLineEdit* NameEdit() const { return name_; }

    void accept() override;

private:
    QLineEdit* name_ = nullptr;
    QCheckBox* equalizer_ = nullptr;
    QCheckBox* surround_ = nullptr;
    QCheckBox* chorus_ = nullptr;
    QCheckBox* reverb_ = nullptr;
    QCheckBox* echo_ = nullptr;
    QCheckBox* bassBoost_ = nullptr;
};

}  // namespace tl
