// The decoder plug-ins' place on the control surface. The list is filled once at construction and
// emptied at destruction, so reading it needs no lock.
#include "engine/PlayerEngine.h"

namespace tl {

int PlayerEngine::GetPluginCount() const { return plugins_ ? plugins_->Count() : 0; }

const DecoderPlugin* PlayerEngine::GetPlugin(int index) const {
    return plugins_ ? plugins_->Get(index) : nullptr;
}

}  // namespace tl
