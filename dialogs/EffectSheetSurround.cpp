// The "Surround" page: the surround and 3D chorus rates (0 to 100) and their enable boxes. A
// slider the user moves hands the engine that effect's rate, keeping its enable and delay.
#include <QCheckBox>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QSlider>

#include "dialogs/EffectPages.h"
#include "settings/EffectState.h"
#include "shell/window/PlayerBridge.h"

namespace tl {

namespace {

EffectParams Present(PlayerBridge& bridge, int kind) {
    const EffectState s = bridge.Effects();
    return kind == kEffectSurround ? s.surround : s.chorus3d;
}

void Wire(PlayerBridge& bridge, QWidget* page, int kind, QSlider* rate, QCheckBox* box) {
    QObject::connect(rate, &QSlider::valueChanged, page, [&bridge, kind](int value) {
        EffectParams p = Present(bridge, kind);
        p.rate = value;
        bridge.SetEffect(kind, p);
    });
    QObject::connect(box, &QCheckBox::clicked, page, [&bridge, kind](bool on) {
        EffectParams p = Present(bridge, kind);
        p.enabled = on ? 1 : 0;
        bridge.SetEffect(kind, p);
    });
}

}  // namespace

SurroundPage::SurroundPage(PlayerBridge& bridge, QWidget* parent) : EffectPage(bridge, parent) {
    surround_ = new QCheckBox(tr("Surround"), this);
    surround_->setObjectName(QStringLiteral("surround"));
    surroundRate_ = MakeEffectSlider(this, "surroundRate", 100, 20);
    chorus_ = new QCheckBox(tr("3D Effect"), this);
    chorus_->setObjectName(QStringLiteral("chorus"));
    chorusRate_ = MakeEffectSlider(this, "chorusRate", 100, 20);
    Wire(bridge_, this, kEffectSurround, surroundRate_, surround_);
    Wire(bridge_, this, kEffect3DChorus, chorusRate_, chorus_);

    auto* layout = new QGridLayout(this);
    layout->addWidget(surround_, 0, 0);
    layout->addWidget(surroundRate_, 1, 0);
    layout->setRowMinimumHeight(2, fontMetrics().height());
    layout->addWidget(chorus_, 3, 0);
    layout->addWidget(chorusRate_, 4, 0);
    layout->setRowStretch(5, 1);
}

void SurroundPage::Refresh() {
    const EffectState s = bridge_.Effects();
    const QSignalBlocker q1(surroundRate_), q2(chorusRate_);
    surround_->setChecked(s.surround.enabled != 0);
    surroundRate_->setValue(s.surround.rate);
    chorus_->setChecked(s.chorus3d.enabled != 0);
    chorusRate_->setValue(s.chorus3d.rate);
}

}  // namespace tl
