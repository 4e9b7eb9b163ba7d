#pragma once
// The pages of the "Effect" sheet. Each reads the engine's present values into its controls when
// it becomes the current page (Refresh) and hands every change the user makes to the engine at
// once. Controls carry object names, so the sheet's tests and screenshots can find them.
//
// User-interface thread only.
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "skin/ScreenMetrics.h"

class QCheckBox;
class QPushButton;
class QSlider;
class QTreeWidget;

namespace tl {

class PlayerBridge;
class SmallSlider;
struct EffectParams;

// A standard horizontal slider from 0 to max with a tick every tickInterval, named for the tests.
QSlider* MakeEffectSlider(QWidget* parent, const char* objectName, int max, int tickInterval);

class EffectPage : public QWidget {
    Q_OBJECT
public:
    EffectPage(PlayerBridge& bridge, QWidget* parent) : QWidget(parent), bridge_(bridge) {}
    // The engine's present values into the controls; tells the engine nothing.
    virtual void Refresh() = 0;

protected:
    PlayerBridge& bridge_;
};

// Ten small sliders, low bands to high (objects "band0" .. "band9", 0 to 64, 31 neutral), the
// preamp ("preamp", a standard slider showing 64 - preamp so that up is louder), the enable box
// ("equalizer") and "Flat" ("flat").
class EqualizerPage : public EffectPage {
    Q_OBJECT
public:
    EqualizerPage(PlayerBridge& bridge, const ScreenMetrics& metrics, QWidget* parent = nullptr);
    void Refresh() override;

private:
    // Every slider and the box into one record for the engine.
    void Apply();
    void Flat();
    void Enable(bool on);

    std::array<SmallSlider*, 10> bands_{};
    QSlider* preamp_ = nullptr;
    QCheckBox* enable_ = nullptr;
};

// Two effects, each an enable box over its slider: the box hands the engine the effect's enable,
// the slider what the page makes of its value; both keep the rest of the effect's present values.
class EffectRowsPage : public EffectPage {
    Q_OBJECT
public:
    void Refresh() override;

protected:
    struct Row {
        int kind;                  // kEffectReverb, kEffectEcho, kEffectSurround or kEffect3DChorus
        QString label;
        const char* boxName;
        const char* sliderName;
        int max;
        int tickInterval;
        void (*apply)(EffectParams& params, int value);   // the slider's value into the effect
        int (*show)(const EffectParams& params);           // the effect as the slider's value
    };
    EffectRowsPage(PlayerBridge& bridge, QWidget* parent, const Row& first, const Row& second);

private:
    struct Made {
        Row row;
        QCheckBox* box = nullptr;
        QSlider* slider = nullptr;
    };
    Made Make(const Row& row);

    std::array<Made, 2> rows_;
};

// Surround and 3D chorus: a rate slider (0 to 100) and an enable box each ("surroundRate",
// "surround", "chorusRate", "chorus").
class SurroundPage : public EffectRowsPage {
    Q_OBJECT
public:
    explicit SurroundPage(PlayerBridge& bridge, QWidget* parent = nullptr);
};

// Reverb and echo in seven steps ("reverbStep", "echoStep"; step k is delay 50 + 25k ms and rate
// 20 + 2k %) with their enable boxes ("reverb", "echo").
class ReverbPage : public EffectRowsPage {
    Q_OBJECT
public:
    explicit ReverbPage(PlayerBridge& bridge, QWidget* parent = nullptr);

    static int StepOf(int delayMs);
    static int DelayOfStep(int step) { return 50 + 25 * step; }
    static int RateOfStep(int step) { return 20 + 2 * step; }
};

// The bass boost level, 0 to 20 ("bassBoost").
class BassBoostPage : public EffectPage {
    Q_OBJECT
public:
    explicit BassBoostPage(PlayerBridge& bridge, QWidget* parent = nullptr);
    void Refresh() override;

private:
    QSlider* level_ = nullptr;
};

// The presets of the data folder's "Presets": the list ("presets", one column "Name", in the
// order the folder gives them) with "Load" ("load"; also a double click or Enter on a row),
// "Save..." ("save") and "Delete" ("delete"; also the Delete key; enabled only while a row is
// selected). When the folder cannot be made, the list stays empty and the buttons do nothing.
class PresetsPage : public EffectPage {
    Q_OBJECT
public:
    explicit PresetsPage(PlayerBridge& bridge, QWidget* parent = nullptr);
    // The presets hold no engine values: Refresh leaves the list as it is (it is read once, when
    // the page is made, and follows the page's own saves and deletes).
    void Refresh() override {}

    void Load();
    void Save();
    void Delete();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    // The first selected row, or -1.
    int SelectedRow() const;
    void AppendRow(const std::u16string& name);
    void SelectRow(int row);

    QTreeWidget* list_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    std::u16string folder_;            // empty: no presets folder
    std::vector<std::u16string> names_;  // the rows' names as the files give them
};

}  // namespace tl
