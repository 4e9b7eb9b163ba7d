// The pages of two effects, each an enable box over its slider (the "Surround" and "Reverb" pages).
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
    switch (kind) {
        case kEffectReverb: return s.reverb;
        case kEffectEcho: return s.echo;
        case kEffectSurround: return s.surround;
        default: return s.chorus3d;
    }
}

}  // namespace

EffectRowsPage::EffectRowsPage(PlayerBridge& bridge, QWidget* parent, const Row& first, const Row& second)
    : EffectPage(bridge, parent) {
    rows_[0] = Make(first);
    rows_[1] = Make(second);

    auto* layout = new QGridLayout(this);
    layout->addWidget(rows_[0].box, 0, 0);
    layout->addWidget(rows_[0].slider, 1, 0);
    layout->setRowMinimumHeight(2, fontMetrics().height());
    layout->addWidget(rows_[1].box, 3, 0);
    layout->addWidget(rows_[1].slider, 4, 0);
    layout->setRowStretch(5, 1);
}

EffectRowsPage::Made EffectRowsPage::Make(const Row& row) {
    Made made{row, new QCheckBox(row.label, this), MakeEffectSlider(this, row.sliderName, row.max, row.tickInterval)};
    made.box->setObjectName(QString::fromLatin1(row.boxName));
    PlayerBridge& bridge = bridge_;
    const int kind = row.kind;
    // Each move reads the effect afresh and changes only what apply touches, so an enable set
    // meanwhile through the box survives. The lambda copies kind and apply because row is a
    // reference that need not outlive the call.
    connect(made.slider, &QSlider::valueChanged, this, [&bridge, kind, apply = row.apply](int value) {
        EffectParams p = Present(bridge, kind);
        apply(p, value);
        bridge.SetEffect(kind, p);
    });
    // Listens to clicked, which setChecked does not emit, so Refresh can tick the boxes without a
    // blocker and without calling the engine.
    connect(made.box, &QCheckBox::clicked, this, [&bridge, kind](bool on) {
        EffectParams p = Present(bridge, kind);
        p.enabled = on ? 1 : 0;
        bridge.SetEffect(kind, p);
    });
    return made;
}

void EffectRowsPage::Refresh() {
    // setValue would emit valueChanged and send the shown value straight back. On the reverb page
    // a delay of 60 shows as step 0, since (60 - 50) / 25 is 0, and merely refreshing would then
    // overwrite the delay with that step's own.
    const QSignalBlocker q1(rows_[0].slider), q2(rows_[1].slider);
    for (const Made& made : rows_) {
        const EffectParams p = Present(bridge_, made.row.kind);
        made.box->setChecked(p.enabled != 0);
        made.slider->setValue(made.row.show(p));
    }
}

}  // namespace tl
