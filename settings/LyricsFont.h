#pragma once
// The lyrics font as the handheld's 92-byte logical-font record ("LyricsFont", a binary registry
// value): height, width, escapement, orientation, weight (32-bit little-endian each), italic,
// underline, strike-out, character set, output precision, clip precision, quality, pitch and
// family (one byte each), face name (32 UTF-16 characters, NUL-padded).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tl {

struct LyricsFont {
    static constexpr size_t kRecordBytes = 92;
    static constexpr size_t kFaceChars = 32;

    int32_t height = -12;            // logical units; negative = character height
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 1;             // the default character set
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0x20;
    std::array<char16_t, kFaceChars> faceName = {u'S', u'y', u's', u't', u'e', u'm'};

    std::array<uint8_t, kRecordBytes> ToBytes() const;
    // nullopt unless the record has exactly 92 bytes (a wrong size counts as missing).
    static std::optional<LyricsFont> FromBytes(std::span<const uint8_t> bytes);

    // Up to the first NUL (all 32 characters when there is none).
    std::u16string FaceName() const;
    // False (and no change) when the name does not fit 31 characters and the terminator.
    bool SetFaceName(std::u16string_view name);

    bool operator==(const LyricsFont&) const = default;
};

}  // namespace tl
