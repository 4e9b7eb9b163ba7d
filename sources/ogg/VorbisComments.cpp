/*
 * Turns raw "NAME=value" comments into fixed-size UTF-16 slots and derives the tag record and
 * stream title from them. Each comment is split at its first equals sign, its name matched to a
 * slot and its value decoded straight into that slot. Slots are padded with zeros to their end,
 * and the readers rely on this to find where a text stops.
 */
#include "sources/ogg/VorbisComments.h"

#include <algorithm>
#include <climits>

namespace tl {

namespace {

// The order must match the Slot enum, because the index found here is used as the slot number.
constexpr std::string_view kSlotNames[VorbisCommentSlots::kCount] = {
    "DATE", "TRACKNUMBER", "TITLE", "ARTIST", "ALBUM", "GENRE", "COMMENT",
};

int SlotFor(std::string_view name) {
    // TRACKNUMBER, the longest known name, has 11 characters, so a longer name cannot match and
    // would overrun the buffer.
    if (name.size() > 11) return -1;
    char upper[11];
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string_view u(upper, name.size());
    for (int i = 0; i < VorbisCommentSlots::kCount; ++i)
        if (u == kSlotNames[i]) return i;
    return -1;
}

// Converts into out (room for max characters); returns the number written.
size_t DecodeValue(std::string_view v, char16_t* out, size_t max) {
    size_t n = 0;
    size_t i = 0;
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(v[k]); };
    while (n < max && i < v.size()) {
        const uint8_t lead = byte(i);
        if (lead == 0) break;
        if (lead < 0x80) {
            out[n++] = lead;
            i += 1;
        } else if (lead < 0xC0) {
            break;   // a continuation byte where a character should start
        } else if (lead < 0xE0) {
            if (i + 1 >= v.size()) break;
            out[n++] = static_cast<char16_t>(((lead & 0x1F) << 6) | (byte(i + 1) & 0x3F));
            i += 2;
        } else {
            if (i + 2 >= v.size()) break;
            // The lead byte's marker bits are not masked; they land above bit 15 and the cast
            // drops them. E2 82 AC gives 0xE20AC, stored as 0x20AC. After a four-byte lead, the
            // fourth byte is left over and ends the value as a stray continuation byte.
            const uint32_t c = lead * 4096u + (byte(i + 1) & 0x3Fu) * 64u + (byte(i + 2) & 0x3Fu);
            out[n++] = static_cast<char16_t>(c & 0xFFFF);
            i += 3;
        }
    }
    return n;
}

void CopyField(std::u16string_view from, char16_t* to) {
    const size_t n = std::min<size_t>(from.size(), kTagChars - 1);
    std::copy_n(from.data(), n, to);
    // Clears the whole rest of the field, so no text from a longer earlier value remains and a
    // terminator is always present.
    std::fill(to + n, to + kTagChars, u'\0');
}

}  // namespace

std::u16string_view VorbisCommentSlots::Get(Slot s) const {
    const auto& t = text[s];
    return {t.data(), static_cast<size_t>(std::find(t.begin(), t.end(), u'\0') - t.begin())};
}

bool VorbisCommentSlots::Empty() const {
    return std::all_of(text.begin(), text.end(), [](const auto& t) { return t[0] == u'\0'; });
}

void AddVorbisComments(std::span<const std::string_view> comments, VorbisCommentSlots& slots) {
    for (const std::string_view c : comments) {
        // Only the first equals sign separates, so "TITLE=a=b" gives the value "a=b".
        const size_t eq = c.find('=');
        if (eq == std::string_view::npos) continue;
        const int slot = SlotFor(c.substr(0, eq));
        if (slot < 0) continue;
        auto& t = slots.text[slot];
        const size_t n = DecodeValue(c.substr(eq + 1), t.data(), VorbisCommentSlots::kChars - 1);
        // At most 63 characters were written, so this sets at least the terminator and wipes the
        // tail of an earlier comment of the same name.
        std::fill(t.begin() + static_cast<std::ptrdiff_t>(n), t.end(), u'\0');
    }
}

std::u16string DecodeCommentValue(std::string_view value) {
    char16_t buf[VorbisCommentSlots::kChars - 1];
    return {buf, DecodeValue(value, buf, std::size(buf))};
}

void FillTrackTagInfo(const VorbisCommentSlots& slots, TrackTagInfo& out) {
    const std::u16string_view track = slots.Get(VorbisCommentSlots::kTrackNumber);
    size_t i = 0;
    while (i < track.size() && (track[i] == u' ' || (track[i] >= u'\t' && track[i] <= u'\r'))) ++i;
    int64_t number = 0;
    // Clamping at every digit keeps the next multiplication far inside 64 bits, however long the
    // digit run; 99999999999 ends as 2147483647.
    for (; i < track.size() && track[i] >= u'0' && track[i] <= u'9'; ++i)
        number = std::min<int64_t>(number * 10 + (track[i] - u'0'), INT32_MAX);
    out.track = static_cast<int32_t>(number);
    CopyField(slots.Get(VorbisCommentSlots::kTitle), out.title);
    CopyField(slots.Get(VorbisCommentSlots::kArtist), out.artist);
    CopyField(slots.Get(VorbisCommentSlots::kAlbum), out.album);
    CopyField(slots.Get(VorbisCommentSlots::kComment), out.comment);
    CopyField(slots.Get(VorbisCommentSlots::kGenre), out.genre);
}

std::optional<std::u16string> OggStreamTitle(const VorbisCommentSlots& slots) {
    const std::u16string_view title = slots.Get(VorbisCommentSlots::kTitle);
    if (title.empty()) return std::nullopt;
    const std::u16string_view artist = slots.Get(VorbisCommentSlots::kArtist);
    std::u16string out;
    if (!artist.empty()) {
        out.append(artist);
        out.append(u" - ");
    }
    out.append(title);
    return out;
}

}  // namespace tl
