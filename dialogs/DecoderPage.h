#pragma once
// The "Decoder" page: the output buffer length ("bufferLength", ms, up to 4 digits) and prebuffer
// ("prebuffer", %, up to 3 digits) with their arrows, and the boxes "OutputFade", "ScanCompletely",
// "SuppressZeroSamples" and "AlwaysOpenDev". The numbers are clamped only when applied: the
// length to 20 .. 5000, the prebuffer to 0 .. 100.
//
// User-interface thread only.
#include "dialogs/OptionsPage.h"

class QCheckBox;

namespace tl {

class NumberStepEdit;

class DecoderPage : public OptionsPage {
    Q_OBJECT
public:
    explicit DecoderPage(const MainSettings& settings, QWidget* parent = nullptr);
    QString Title() const override { return tr("Decoder"); }
    void Apply(MainSettings& settings) override;

private:
    NumberStepEdit* bufferLength_ = nullptr;
    NumberStepEdit* prebuffer_ = nullptr;
    QCheckBox* fade_ = nullptr;
    QCheckBox* scan_ = nullptr;
    QCheckBox* suppressZero_ = nullptr;
    QCheckBox* alwaysOpen_ = nullptr;
};

}  // namespace tl
