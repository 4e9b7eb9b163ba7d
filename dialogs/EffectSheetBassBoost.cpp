// The "BassBoost" page: the level, 0 to 20 (half a decibel of shelf per step).
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "dialogs/EffectPages.h"
#include "settings/EffectState.h"
#include "shell/window/PlayerBridge.h"

namespace tl {

// Ties one slider to the engine's bass boost: each value change goes straight to the bridge, and
// Refresh brings the engine's level back into the slider.
BassBoostPage::BassBoostPage(PlayerBridge& bridge, QWidget* parent) : EffectPage(bridge, parent) {
    level_ = MakeEffectSlider(this, "bassBoost", 20, 2);
    connect(level_, &QSlider::valueChanged, this, [this](int level) { bridge_.SetBassBoost(level); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Bass Boost"), this));
    layout->addWidget(level_);
    layout->addStretch(1);
}

void BassBoostPage::Refresh() {
    // With signals blocked, showing the engine's level does not send it back as a user change.
    const QSignalBlocker quiet(level_);
    level_->setValue(bridge_.Effects().bassBoost);
}

}  // namespace tl
