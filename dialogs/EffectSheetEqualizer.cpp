// The "Equalizer" page: ten small band sliders and the preamp. Band values are the engine's own
// (0 to 64, 31 neutral, smaller boosts); the small slider has its minimum at the top and the
// preamp slider shows 64 - preamp, so on both, up is louder.
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "dialogs/EffectPages.h"
#include "settings/EffectState.h"
#include "shell/window/PlayerBridge.h"
#include "skin/SmallSlider.h"

namespace tl {

namespace {

// Maps the equalizer's controls to one settings record and back. Moving a slider makes Apply
// collect every control and send the whole record, so the controls must already hold the engine's
// values, which Refresh sees to. The enable box takes another path and changes only the flag in
// the engine's present record.
constexpr int kEqMax = 64;
constexpr int kNeutral = 31;
// Where the preamp slider shows the neutral preamp (64 - 31).
constexpr int kPreampNeutralPosition = kEqMax - kNeutral;

}  // namespace

EqualizerPage::EqualizerPage(PlayerBridge& bridge, const ScreenMetrics& metrics, QWidget* parent)
    : EffectPage(bridge, parent) {
    const QImage thumb = SmallSlider::MakeThumb(metrics);

    preamp_ = new QSlider(Qt::Vertical, this);
    preamp_->setObjectName(QStringLiteral("preamp"));
    preamp_->setRange(0, kEqMax);
    preamp_->setTickPosition(QSlider::TicksRight);
    // An interval of 33 puts ticks at 0 and 33, the second marking the neutral preamp.
    preamp_->setTickInterval(kPreampNeutralPosition);
    preamp_->setPageStep(kEqMax / 5);
    // Apply reads the box and all ten bands, so the preamp must not change value before the
    // constructor has made them.
    connect(preamp_, &QSlider::valueChanged, this, [this] { Apply(); });

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(metrics.Sx(2));
    grid->addWidget(preamp_, 0, 0, Qt::AlignHCenter);
    grid->addWidget(new QLabel(tr("Preamp"), this), 1, 0, Qt::AlignHCenter);
    grid->setColumnMinimumWidth(1, metrics.Sx(6));
    for (int i = 0; i < 10; ++i) {
        auto* band = new SmallSlider(thumb, metrics, this);
        band->setObjectName(QStringLiteral("band%1").arg(i));
        band->SetRange(0, kEqMax);
        band->SetTick(kNeutral);
        band->setFixedWidth(metrics.Sx(18));
        band->setMinimumHeight(metrics.Sy(80));
        connect(band, &SmallSlider::verticalScroll, this, [this] { Apply(); });
        bands_[i] = band;
        grid->addWidget(band, 0, i + 2, Qt::AlignHCenter);
    }
    // The bands fill columns 2 to 11, with column 1 as a gap after the preamp. "Low" spans columns
    // 2 to 4 and "High" spans 9 to 11.
    grid->addWidget(new QLabel(tr("Low"), this), 1, 2, 1, 3, Qt::AlignLeft);
    grid->addWidget(new QLabel(tr("High"), this), 1, 9, 1, 3, Qt::AlignRight);
    grid->setRowStretch(0, 1);

    enable_ = new QCheckBox(tr("Equalizer"), this);
    enable_->setObjectName(QStringLiteral("equalizer"));
    // clicked is emitted for user actions but not for setChecked, so Refresh can set the box
    // without calling Enable.
    connect(enable_, &QCheckBox::clicked, this, &EqualizerPage::Enable);
    auto* flat = new QPushButton(tr("Flat"), this);
    flat->setObjectName(QStringLiteral("flat"));
    // Keeps Enter in the dialog from pressing "Flat" as its default button.
    flat->setAutoDefault(false);
    connect(flat, &QPushButton::clicked, this, &EqualizerPage::Flat);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(enable_);
    bottom->addStretch(1);
    bottom->addWidget(flat);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(bottom);
}

void EqualizerPage::Refresh() {
    const EqualizerSettings eq = bridge_.Effects().equalizer;
    // Without the blocker, setting the preamp would run Apply while the bands still show old
    // positions, and those would overwrite the engine's values.
    const QSignalBlocker quiet(preamp_);
    enable_->setChecked(eq.enabled != 0);
    // A preamp of 20 shows at position 44, and Apply turns 44 back into 20.
    preamp_->setValue(kEqMax - eq.preamp);
    for (int i = 0; i < 10; ++i) bands_[i]->SetPosition(eq.bands[i], true);
}

void EqualizerPage::Apply() {
    EqualizerSettings eq;
    eq.enabled = enable_->isChecked() ? 1 : 0;
    eq.preamp = kEqMax - preamp_->value();
    for (int i = 0; i < 10; ++i) eq.bands[i] = bands_[i]->Position();
    bridge_.SetEqualizer(eq);
}

// Blocks the preamp's signal while it moves to 33, which Apply reads as 64 - 33 = 31. The engine
// then gets the neutral record from the final Apply, with the enable flag as the box shows it.
void EqualizerPage::Flat() {
    {
        const QSignalBlocker quiet(preamp_);
        preamp_->setValue(kPreampNeutralPosition);
    }
    for (SmallSlider* band : bands_) band->SetPosition(kNeutral, true);
    Apply();
}

// Starts from the engine's record rather than the sliders, so switching the equalizer on or off
// leaves its preamp and bands as they are.
void EqualizerPage::Enable(bool on) {
    EqualizerSettings eq = bridge_.Effects().equalizer;
    eq.enabled = on ? 1 : 0;
    bridge_.SetEqualizer(eq);
}

}  // namespace tl
