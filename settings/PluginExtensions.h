#pragma once
// The plug-in extension list: the file types the decoder plug-ins add to the built-in ones (the
// engine's format table, handed in by the player core), for the file chooser, adding folders and
// the file associations. Rebuilt at each settings load.
#include <string>
#include <string_view>
#include <vector>

namespace tl {

// From the extensions the plug-ins declare (in plug-in order, then entry order; entries the
// plug-in refused already left out): empty ones, built-in ones and repeats are skipped, all
// compared without regard to case.
std::vector<std::u16string> BuildPluginExtensionList(const std::vector<std::u16string>& declared,
                                                     const std::vector<std::u16string>& builtIn);

}  // namespace tl
