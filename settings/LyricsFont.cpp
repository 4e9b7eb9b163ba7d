/*
 * Converts the font to and from its binary record byte by byte, so the layout depends neither on
 * struct padding nor on the machine's byte order. ToBytes and FromBytes use the same fixed offsets
 * and must be changed together.
 */
#include "settings/LyricsFont.h"

#include <algorithm>

namespace tl {

namespace {

void Put32(uint8_t* p, int32_t v) {
    // Shifts work on the unsigned form: -12 is 0xFFFFFFF4 and is stored as F4 FF FF FF.
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(u >> (8 * i));
}

int32_t Get32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

}  // namespace

std::array<uint8_t, LyricsFont::kRecordBytes> LyricsFont::ToBytes() const {
    std::array<uint8_t, kRecordBytes> b{};
    Put32(&b[0], height);
    Put32(&b[4], width);
    Put32(&b[8], escapement);
    Put32(&b[12], orientation);
    Put32(&b[16], weight);
    const uint8_t bytes[8] = {italic, underline, strikeOut, charSet, outPrecision, clipPrecision,
                              quality, pitchAndFamily};
    std::copy(std::begin(bytes), std::end(bytes), &b[20]);
    // Character i takes bytes 28 + 2i and 29 + 2i, so the last one, 31, ends at byte 91, the end
    // of the record.
    for (size_t i = 0; i < kFaceChars; ++i) {
        b[28 + 2 * i] = uint8_t(faceName[i] & 0xFF);
        b[29 + 2 * i] = uint8_t(faceName[i] >> 8);
    }
    return b;
}

std::optional<LyricsFont> LyricsFont::FromBytes(std::span<const uint8_t> b) {
    // This check covers every fixed offset read below.
    if (b.size() != kRecordBytes) return std::nullopt;
    LyricsFont f;
    f.height = Get32(&b[0]);
    f.width = Get32(&b[4]);
    f.escapement = Get32(&b[8]);
    f.orientation = Get32(&b[12]);
    f.weight = Get32(&b[16]);
    f.italic = b[20];
    f.underline = b[21];
    f.strikeOut = b[22];
    f.charSet = b[23];
    f.outPrecision = b[24];
    f.clipPrecision = b[25];
    f.quality = b[26];
    f.pitchAndFamily = b[27];
    for (size_t i = 0; i < kFaceChars; ++i) f.faceName[i] = char16_t(b[28 + 2 * i] | b[29 + 2 * i] << 8);
    return f;
}

std::u16string LyricsFont::FaceName() const {
    auto end = std::find(faceName.begin(), faceName.end(), u'\0');
    return std::u16string(faceName.begin(), end);
}

bool LyricsFont::SetFaceName(std::u16string_view name) {
    // A NUL inside the name is refused because FaceName would cut the name there.
    if (name.size() >= kFaceChars || name.find(u'\0') != std::u16string_view::npos) return false;
    // Clearing the whole array terminates the name and removes the tail of a longer former one,
    // which ToBytes and the comparison would still see.
    faceName.fill(u'\0');
    std::copy(name.begin(), name.end(), faceName.begin());
    return true;
}

}  // namespace tl
