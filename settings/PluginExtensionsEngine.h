#pragma once
// The extensions the engine's decoder plug-ins declare, asked through the engine's plug-in list
// (user-interface thread): in plug-in order, then entry order, leaving out the entries a plug-in
// refused and empty ones. BuildPluginExtensionList turns them into the settings' list.
#include <string>
#include <vector>

namespace tl {

class PlayerEngine;

std::vector<std::u16string> DeclaredPluginExtensions(const PlayerEngine& engine);

}  // namespace tl
