#pragma once
// Reading and editing the freedesktop default-application list (mimeapps.list): its
// "[Default Applications]" group maps a MIME type to a ";"-separated list of desktop file ids,
// the first installed one being the default. Pure functions over the file's text; an edit changes
// only the one line concerned and keeps everything else byte for byte.
#include <optional>
#include <string>
#include <string_view>

namespace tl {

// The value for mimeType in "[Default Applications]" (trailing white space removed); nullopt when
// there is none.
std::optional<std::string> DefaultApplicationsEntry(std::string_view text, std::string_view mimeType);

// The text with mimeType's entry set to value (replacing the first such line, or added at the
// top of the group, or in a new group at the end), or removed (with every duplicate) when value
// is empty.
std::string SetDefaultApplicationsEntry(std::string_view text, std::string_view mimeType, std::string_view value);

// The first desktop id of an entry value ("a.desktop;b.desktop;" gives "a.desktop").
std::string FirstDesktopId(std::string_view value);

}  // namespace tl
