#pragma once
// The plug-in extension list: the file types the decoder plug-ins add to the built-in ones, for
// the file chooser, adding folders and the file associations. Rebuilt at each settings load.
#include <string>
#include <string_view>
#include <vector>

namespace tl {

// "rmp", "mp3", "mp2", "mpa", "ogg", "wav", in this order.
const std::vector<std::u16string>& BuiltInExtensions();

// From the extensions the plug-ins declare (in plug-in order, then entry order; entries the
// plug-in refused already left out): empty ones, built-in ones and repeats are skipped, all
// compared without regard to case.
std::vector<std::u16string> BuildPluginExtensionList(const std::vector<std::u16string>& declared);

}  // namespace tl
