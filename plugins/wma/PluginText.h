#pragma once
// Which files the plug-in takes; its path and text rules are the shared ones in
// plugins/common/PluginPath.h.

namespace orrindec {

// True when the path ends in ".wma" in any case; a path shorter than four characters never does.
bool HasWmaExtension(const char16_t* path);

}  // namespace orrindec
