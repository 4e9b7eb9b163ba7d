// Screenshots of the "Effect" sheet, one per page plus the "Save Presets" dialog, taken from the
// X server the program runs on (scripts/effectsheet-screenshots.sh runs it under Xvfb).
//   effectsheet_shots OUTPUT_FOLDER [UI_SCALE]
// Uses TUNELUME_HOME for its settings and presets: run it with a folder of its own.
#include <QApplication>
#include <QScreen>

#include "dialogs/EffectSheet.h"
#include "dialogs/SavePresetDialog.h"
#include "settings/EffectState.h"
#include "settings/Presets.h"
#include "shell/window/PlayerBridge.h"
#include "tests/support/Screenshots.h"

namespace {

using tl::test::Shoot;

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
    const tl::test::ShotsArguments args = tl::test::ReadShotsArguments(argc, argv, "effectsheet_shots");
    if (args.failure) return args.failure;
    const QString& out = args.folder;
    const int scale = args.scale;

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
