// The "Surround" page: the surround and 3D chorus rates (0 to 100) and their enable boxes. A
// slider the user moves hands the engine that effect's rate, keeping its enable and delay.
#include "dialogs/EffectPages.h"
#include "settings/EffectState.h"

namespace tl {

namespace {

void ApplyRate(EffectParams& p, int value) { p.rate = value; }
int ShowRate(const EffectParams& p) { return p.rate; }

}  // namespace

SurroundPage::SurroundPage(PlayerBridge& bridge, QWidget* parent)
    : EffectRowsPage(bridge, parent,
                     {kEffectSurround, tr("Surround"), "surround", "surroundRate", 100, 20, ApplyRate, ShowRate},
                     {kEffect3DChorus, tr("3D Effect"), "chorus", "chorusRate", 100, 20, ApplyRate, ShowRate}) {}

}  // namespace tl
