/*
 * Fills two number fields and four boxes from the output options, and writes them back when Apply
 * is called. The constructor only reads the settings and keeps no reference to them, so edits stay
 * in the widgets until then. The step functions given to the number fields serve editing, while
 * the separate ToStore functions decide what is stored.
 */
#include "dialogs/DecoderPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "dialogs/NumberStepEdit.h"
#include "dialogs/OptionsRules.h"
#include "dialogs/PageHeading.h"
#include "settings/MainSettings.h"

namespace tl {

namespace {

// Any non-zero value shows as checked, and Apply writes 1 for a checked box, so a stored 2 becomes
// 1.
QCheckBox* MakeBox(QWidget* page, const char* name, const QString& text, int32_t value) {
    auto* box = new QCheckBox(text, page);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(value != 0);
    return box;
}

}  // namespace

DecoderPage::DecoderPage(const MainSettings& settings, QWidget* parent) : OptionsPage(parent) {
    setObjectName(QStringLiteral("decoderPage"));
    const OutputOptions& o = settings.output;
    bufferLength_ = new NumberStepEdit(4, &BufferLengthStep, this);
    bufferLength_->setObjectName(QStringLiteral("bufferLength"));
    bufferLength_->SetValue(o.bufferMs);
    prebuffer_ = new NumberStepEdit(3, &PrebufferStep, this);
    prebuffer_->setObjectName(QStringLiteral("prebuffer"));
    prebuffer_->SetValue(o.prebufferPercent);
    fade_ = MakeBox(this, "OutputFade", tr("Fade in"), o.fade);
    scan_ = MakeBox(this, "ScanCompletely", tr("Scan file completely"), o.scanCompletely);
    suppressZero_ = MakeBox(this, "SuppressZeroSamples", tr("Suppress zero samples"), o.suppressZeroSamples);
    alwaysOpen_ = MakeBox(this, "AlwaysOpenDev", tr("Always open output device (noiseless)"), o.alwaysOpenDevice);

    auto* numbers = new QGridLayout;
    numbers->addWidget(new QLabel(tr("Buffer length :"), this), 0, 0);
    numbers->addWidget(bufferLength_, 0, 1);
    numbers->addWidget(new QLabel(tr("ms"), this), 0, 2);
    numbers->addWidget(new QLabel(tr("Prebuffer :"), this), 1, 0);
    numbers->addWidget(prebuffer_, 1, 1);
    numbers->addWidget(new QLabel(tr("%"), this), 1, 2);
    // The empty fourth column takes the spare width, which keeps labels, fields and units together
    // on the left.
    numbers->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(numbers);
    for (QCheckBox* box : {fade_, scan_, suppressZero_, alwaysOpen_}) layout->addWidget(box);
    layout->addStretch(1);
    AddPageHeading(layout, Title(), this);
}

// Touches only the six output fields shown on this page; the rest of the settings pass through
// unchanged. Both numbers go through their ToStore function first, so the fields' raw values are
// not stored directly.
void DecoderPage::Apply(MainSettings& settings) {
    OutputOptions& o = settings.output;
    o.bufferMs = BufferLengthToStore(bufferLength_->Value());
    o.prebufferPercent = PrebufferToStore(prebuffer_->Value());
    o.fade = fade_->isChecked() ? 1 : 0;
    o.scanCompletely = scan_->isChecked() ? 1 : 0;
    o.suppressZeroSamples = suppressZero_->isChecked() ? 1 : 0;
    o.alwaysOpenDevice = alwaysOpen_->isChecked() ? 1 : 0;
}

}  // namespace tl
