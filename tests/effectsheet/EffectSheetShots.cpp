// Screenshots of the "Effect" sheet, one per page plus the "Save Presets" dialog, taken from the
// X server the program runs on (scripts/effectsheet-screenshots.sh runs it under Xvfb).
//   effectsheet_shots OUTPUT_FOLDER [UI_SCALE]
// Uses TUNELUME_HOME for its settings and presets: run it with a folder of its own.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "dialogs/EffectSheet.h"
#include "dialogs/SavePresetDialog.h"
#include "settings/EffectState.h"
#include "settings/Presets.h"
#include "shell/window/PlayerBridge.h"

namespace {

void Settle(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

bool Shoot(QWidget& w, const QString& file) {
    Settle(300);
    const QPixmap shot = w.screen()->grabWindow(w.winId());
    if (shot.isNull() || !shot.save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

// Something on every page worth looking at.
void SetUpEffects(tl::PlayerBridge& bridge) {
    tl::EqualizerSettings eq;
    eq.enabled = 1;
    eq.preamp = 27;
    const int bands[10] = {20, 24, 28, 31, 34, 35, 33, 29, 25, 22};
    for (int i = 0; i < 10; ++i) eq.bands[i] = bands[i];
    bridge.SetEqualizer(eq);
    bridge.SetEffect(tl::kEffectSurround, {1, 0, 40});
    bridge.SetEffect(tl::kEffect3DChorus, {0, 0, 60});
    bridge.SetEffect(tl::kEffectReverb, {1, 100, 24});
    bridge.SetEffect(tl::kEffectEcho, {0, 150, 28});
    bridge.SetBassBoost(8);
    if (std::optional<std::u16string> folder = tl::PresetsFolder()) {
        for (const char16_t* name : {u"Late Night", u"Concert Hall", u"Bright"})
            bridge.WritePreset(tl::PresetFilePath(*folder, name), tl::PresetGroups{});
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: effectsheet_shots OUTPUT_FOLDER [UI_SCALE]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int scale = argc > 2 ? std::atoi(argv[2]) : 2;
    if (!QDir().mkpath(out)) return 1;

    tl::PlayerBridge bridge;
    SetUpEffects(bridge);
    tl::ScreenMetrics metrics;
    const QScreen* screen = QApplication::primaryScreen();
    metrics.dpiX = static_cast<int>(screen->logicalDotsPerInchX()) * scale;
    metrics.dpiY = static_cast<int>(screen->logicalDotsPerInchY()) * scale;

    tl::EffectSheet sheet(bridge, metrics);
    sheet.move(0, 0);
    sheet.show();
    const struct {
        tl::EffectSheet::Page page;
        const char* file;
    } pages[] = {
        {tl::EffectSheet::kEqualizer, "effect-equalizer.png"},
        {tl::EffectSheet::kSurround, "effect-surround.png"},
        {tl::EffectSheet::kReverb, "effect-reverb.png"},
        {tl::EffectSheet::kBassBoost, "effect-bassboost.png"},
        {tl::EffectSheet::kPresets, "effect-presets.png"},
    };
    bool ok = true;
    for (const auto& p : pages) {
        sheet.ShowPage(p.page);
        ok = Shoot(sheet, out + "/" + p.file) && ok;
    }

    tl::SavePresetDialog save(u"Late Night", 64, &sheet);
    save.move(sheet.geometry().topLeft() + QPoint(metrics.Sx(10), metrics.Sy(40)));
    save.show();
    ok = Shoot(save, out + "/effect-save-preset.png") && ok;
    return ok ? 0 : 1;
}
