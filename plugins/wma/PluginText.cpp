/*
 * Judges a file by its path's extension alone.
 */
#include "plugins/wma/PluginText.h"

#include "plugins/common/PluginPath.h"

namespace orrindec {

// Compared lower-case and dotless: "Song.WMA" yields "wma".
bool HasWmaExtension(const char16_t* path) { return tlplugin::LowerExtension(path) == u"wma"; }

}  // namespace orrindec
