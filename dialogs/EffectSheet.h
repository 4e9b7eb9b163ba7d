#pragma once
// The "Effect" sheet: the sound effects with their tabs at the bottom (Equalizer, Surround,
// Reverb, BassBoost, Presets). Every change reaches the engine at once through the bridge; there
// is no apply step, and the settings file takes the engine's values when it is written. Each page
// reads the engine's present values when it becomes the current one, so a preset loaded on the
// Presets page shows on the others.
//
// User-interface thread only.
#include <QDialog>

#include "skin/ScreenMetrics.h"

class QTabWidget;
class QWidget;

namespace tl {

class PlayerBridge;

class EffectSheet : public QDialog {
    Q_OBJECT
public:
    // metrics: the DPI the sheet's own drawn controls follow (the window's, "UiScale" included).
    EffectSheet(PlayerBridge& bridge, const ScreenMetrics& metrics, QWidget* parent = nullptr);

    enum Page { kEqualizer = 0, kSurround, kReverb, kBassBoost, kPresets };
    QTabWidget* Tabs() const { return tabs_; }
    void ShowPage(Page page);

private:
    void Activated(int index);

    QTabWidget* tabs_ = nullptr;
};

// The metrics the sheet draws at for a window: its logical DPI times the "UiScale" setting.
ScreenMetrics EffectSheetMetrics(const PlayerBridge& bridge, const QWidget* window);

// The "Effect" command: runs the sheet modally over `parent`.
void ShowEffectSheet(PlayerBridge& bridge, QWidget* parent);

}  // namespace tl
