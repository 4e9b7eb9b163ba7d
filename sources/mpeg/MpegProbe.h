#pragma once
// Recognising MPEG audio by content and finding frame syncs in a file.
//
// Threads: any. The sync searches move the given reader, whose own lock serialises each call; the
// caller keeps other users of the same reader away (the MPEG source does so with the decoder lock).
#include <cstdint>
#include <span>
#include <string>

#include "engine/FileReader.h"

namespace tl {

// How many bytes from the start the content probe looks at.
constexpr uint32_t kMpegProbeBytes = 4096;

// The content rule on the first bytes of a file: an "ID3" tag, a RIFF "RMP3" file, a RIFF "WAVE"
// file whose format tag is MPEG (0x55 or 0x50), or two consecutive valid frame headers of the same
// version, layer and sample rate.
bool IsMpegData(std::span<const uint8_t> head);
// The same on the next 4096 bytes of an open file (its start, when just opened).
bool IsMpegFile(FileReader& file);
// The same through a private reader on the path.
bool IsMpegFile(const std::u16string& path);

// From the current position, the first position where a frame sync starts; the reader is left
// there. FileReader::kSeekFailed when none is found before the end.
int64_t FindFrameSync(FileReader& file);
// As FindFrameSync, but only a sync of the given version (1, 2, 3) and layer (1..3) counts.
int64_t FindMatchingSync(FileReader& file, int version, int layer);

}  // namespace tl
