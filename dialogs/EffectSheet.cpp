/*
 * Assembles the effect pages into a tabbed dialog and refreshes a page from the engine whenever
 * its tab becomes current. The pages talk to the bridge themselves, so the sheet only creates them
 * and calls Refresh. The slider factory and the scaled metrics that the pages need are here too.
 */
#include "dialogs/EffectSheet.h"

#include <QDialogButtonBox>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/EffectPages.h"
#include "shell/window/PlayerBridge.h"

namespace tl {

namespace {

// "UiScale" outside this range is taken as the default, as the window does.
int SaneScale(int s) { return (s >= 1 && s <= 4) ? s : 2; }

}  // namespace

EffectSheet::EffectSheet(PlayerBridge& bridge, const ScreenMetrics& metrics, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Effect"));
    setObjectName(QStringLiteral("effectSheet"));
    tabs_ = new QTabWidget(this);
    tabs_->setTabPosition(QTabWidget::South);
    // The tabs must be added in the order of the Page enum, because ShowPage uses its values as
    // tab indexes.
    tabs_->addTab(new EqualizerPage(bridge, metrics), tr("Equalizer"));
    tabs_->addTab(new SurroundPage(bridge), tr("Surround"));
    tabs_->addTab(new ReverbPage(bridge), tr("Reverb"));
    tabs_->addTab(new BassBoostPage(bridge), tr("BassBoost"));
    tabs_->addTab(new PresetsPage(bridge), tr("Presets"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);

    // The handheld's sheet filled its screen: start at the window's client size.
    resize(metrics.Sx(240), metrics.Sy(268));

    // Adding the first tab already made it current, before this connection existed, so the first
    // page is refreshed by hand below.
    connect(tabs_, &QTabWidget::currentChanged, this, &EffectSheet::Activated);
    Activated(tabs_->currentIndex());
}

void EffectSheet::ShowPage(Page page) { tabs_->setCurrentIndex(page); }

void EffectSheet::Activated(int index) {
    if (auto* page = qobject_cast<EffectPage*>(tabs_->widget(index))) page->Refresh();
}

QSlider* MakeEffectSlider(QWidget* parent, const char* objectName, int max, int tickInterval) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(objectName));
    slider->setRange(0, max);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(tickInterval);
    // A page step is a fifth of the range but at least 1: a maximum of 20 gives 4, and a maximum
    // of 3 would otherwise give 0.
    slider->setPageStep(std::max(max / 5, 1));
    return slider;
}

// Without a window, 96 DPI is assumed: a scale of 3 gives 288, and an out-of-range scale of 7
// counts as 2, giving 192.
ScreenMetrics EffectSheetMetrics(const PlayerBridge& bridge, const QWidget* window) {
    const int scale = SaneScale(bridge.UiScale());
    ScreenMetrics m;
    m.dpiX = (window ? window->logicalDpiX() : 96) * scale;
    m.dpiY = (window ? window->logicalDpiY() : 96) * scale;
    return m;
}

void ShowEffectSheet(PlayerBridge& bridge, QWidget* parent) {
    // The sheet lives on the stack and exec returns once it is closed, so bridge has to last only
    // for this call.
    EffectSheet sheet(bridge, EffectSheetMetrics(bridge, parent), parent);
    sheet.exec();
}

}  // namespace tl
