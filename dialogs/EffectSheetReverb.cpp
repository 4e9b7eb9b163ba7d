// The "Reverb" page: reverb and echo in seven steps each. A step the user picks hands the engine
// that effect's delay and rate, keeping its enable.
#include "dialogs/EffectPages.h"
#include "settings/EffectState.h"

namespace tl {

namespace {

constexpr int kLastStep = 6;

void ApplyStep(EffectParams& p, int step) {
    p.delay = ReverbPage::DelayOfStep(step);
    p.rate = ReverbPage::RateOfStep(step);
}

int ShowStep(const EffectParams& p) { return ReverbPage::StepOf(p.delay); }

}  // namespace

int ReverbPage::StepOf(int delayMs) {
    // A delay between steps shows the step below it; outside the range, the nearest end.
    const int k = (delayMs - 50) / 25;
    return delayMs < 50 ? 0 : (k > kLastStep ? kLastStep : k);
}

ReverbPage::ReverbPage(PlayerBridge& bridge, QWidget* parent)
    : EffectRowsPage(bridge, parent,
                     {kEffectReverb, tr("Reverb"), "reverb", "reverbStep", kLastStep, 1, ApplyStep, ShowStep},
                     {kEffectEcho, tr("Echo"), "echo", "echoStep", kLastStep, 1, ApplyStep, ShowStep}) {}

}  // namespace tl
