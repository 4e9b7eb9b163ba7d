#pragma once
// Where the audio frames of an MPEG file lie between the tags around them: ID3v2 tags at the head
// (each skipped by its declared size, so no byte inside a tag is ever taken for a frame), an APE
// tag and an ID3v1 tag at the end. Pure functions on bytes, plus one that reads them from a file.
//
// Threads: any; FindAudioSpan moves the given reader (the caller keeps other users away).
#include <cstdint>
#include <span>

#include "engine/FileReader.h"

namespace tl {

// Bytes an ID3v2 tag header needs, and the tail bytes TrailingTagBytes looks at (an APE footer
// in front of an ID3v1 tag).
constexpr uint32_t kId3v2HeaderBytes = 10;
constexpr uint32_t kTailTagBytes = 128 + 32;

// The whole size of the ID3v2 tag whose header starts at head[0] (header, body and footer);
// 0 when the bytes are not a tag header.
int64_t Id3v2TagBytes(std::span<const uint8_t> head);
// The bytes of tags at the end of a file of fileSize bytes whose last bytes are `tail` (up to
// kTailTagBytes): an ID3v1 tag ("TAG", 128 bytes) and an APE tag ("APETAGEX" footer, with or
// without its header) in front of it or alone. Never more than fileSize.
int64_t TrailingTagBytes(std::span<const uint8_t> tail, int64_t fileSize);

struct MpegAudioSpan {
    int64_t begin = 0;   // after the leading tags
    int64_t end = 0;     // before the trailing ones
};
// Leading ID3v2 tags (several in a row, each with or without a footer) and the trailing tags of
// the open file. A tag that claims more than the file holds leaves an empty span. False only when
// the file cannot be read.
bool FindAudioSpan(FileReader& file, MpegAudioSpan& out);

}  // namespace tl
