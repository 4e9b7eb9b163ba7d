#pragma once
// What a stream carries, from its first bytes. Pure functions, any thread.
#include <cstdint>
#include <span>

#include "engine/Types.h"

namespace tl {

// The bytes looked at before the decoder is chosen.
constexpr size_t kSniffBytes = 4096;

// MPEG audio: a valid frame header at some offset whose frame is followed, inside the bytes, by
// the header of a frame of the same stream (version, layer and sample rate). format gets the
// first such header's fields.
bool SniffMpeg(std::span<const uint8_t> bytes, StreamFormat& format);

// An Ogg page starts the bytes ("OggS", stream structure version 0).
bool LooksLikeOgg(std::span<const uint8_t> bytes);

}  // namespace tl
