// The "Reverb" page: reverb and echo in seven steps each. A step the user picks hands the engine
// that effect's delay and rate, keeping its enable.
#include <QCheckBox>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QSlider>

#include "dialogs/EffectPages.h"
#include "settings/EffectState.h"
#include "shell/window/PlayerBridge.h"

namespace tl {

namespace {

constexpr int kLastStep = 6;

EffectParams Present(PlayerBridge& bridge, int kind) {
    const EffectState s = bridge.Effects();
    return kind == kEffectReverb ? s.reverb : s.echo;
}

void Wire(PlayerBridge& bridge, QWidget* page, int kind, QSlider* step, QCheckBox* box) {
    QObject::connect(step, &QSlider::valueChanged, page, [&bridge, kind](int k) {
        EffectParams p = Present(bridge, kind);
        p.delay = ReverbPage::DelayOfStep(k);
        p.rate = ReverbPage::RateOfStep(k);
        bridge.SetEffect(kind, p);
    });
    QObject::connect(box, &QCheckBox::clicked, page, [&bridge, kind](bool on) {
        EffectParams p = Present(bridge, kind);
        p.enabled = on ? 1 : 0;
        bridge.SetEffect(kind, p);
    });
}

}  // namespace

int ReverbPage::StepOf(int delayMs) {
    // A delay between steps shows the step below it; outside the range, the nearest end.
    const int k = (delayMs - 50) / 25;
    return delayMs < 50 ? 0 : (k > kLastStep ? kLastStep : k);
}

ReverbPage::ReverbPage(PlayerBridge& bridge, QWidget* parent) : EffectPage(bridge, parent) {
    reverb_ = new QCheckBox(tr("Reverb"), this);
    reverb_->setObjectName(QStringLiteral("reverb"));
    reverbStep_ = MakeEffectSlider(this, "reverbStep", kLastStep, 1);
    echo_ = new QCheckBox(tr("Echo"), this);
    echo_->setObjectName(QStringLiteral("echo"));
    echoStep_ = MakeEffectSlider(this, "echoStep", kLastStep, 1);
    Wire(bridge_, this, kEffectReverb, reverbStep_, reverb_);
    Wire(bridge_, this, kEffectEcho, echoStep_, echo_);

    auto* layout = new QGridLayout(this);
    layout->addWidget(reverb_, 0, 0);
    layout->addWidget(reverbStep_, 1, 0);
    layout->setRowMinimumHeight(2, fontMetrics().height());
    layout->addWidget(echo_, 3, 0);
    layout->addWidget(echoStep_, 4, 0);
    layout->setRowStretch(5, 1);
}

void ReverbPage::Refresh() {
    const EffectState s = bridge_.Effects();
    const QSignalBlocker q1(reverbStep_), q2(echoStep_);
    reverb_->setChecked(s.reverb.enabled != 0);
    reverbStep_->setValue(StepOf(s.reverb.delay));
    echo_->setChecked(s.echo.enabled != 0);
    echoStep_->setValue(StepOf(s.echo.delay));
}

}  // namespace tl
