#pragma once
// Files the program writes (settings, playlists, presets, lyrics) replace the old file in one
// step: write a temp file beside it, flush it to disk, rename it over the target, flush the
// folder. The temp file has an unpredictable name and is created exclusively; a target that is a
// symbolic link is written at the link's destination, so the link stays.
#include <functional>
#include <string>
#include <string_view>

namespace tl {

bool WriteFileAtomically(const std::u16string& path, std::string_view bytes);

// Test hook: called between the flush and the rename; returning false abandons the write (the
// temp file is removed and the old file stays), as a crash at that point would.
void SetAtomicWriteHookForTest(std::function<bool(const std::string& tempPath)> hook);

// Whole file into memory; false when it cannot be opened or read. maxBytes guards against
// hostile sizes.
bool ReadWholeFile(const std::u16string& path, std::string& out, size_t maxBytes = 64u << 20);

}  // namespace tl
