#pragma once
// The records of parsed lyrics: a line of text, a timed reference to a line (a cue) and the
// eleven-slot window that the lyrics view draws from.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tl {

struct LyricLine {
    // Lines made by the readers always have a text (" " when the line had none of its own). The one
    // line of a document whose file was not found has an empty text.
    std::u16string text;
    // Second piece of a line split at "`" (a translation, say); absent for most lines.
    std::optional<std::u16string> comparison;

    bool operator==(const LyricLine&) const = default;
};

struct LyricCue {
    int32_t line = 0;    // index into the document's line list
    double start = 0.0;  // seconds from the start of the track, offset already applied

    bool operator==(const LyricCue&) const = default;
};

// Start time of the cue that closes every cue list. Real cues always lie before it.
inline constexpr double kEndMarkerTime = 1e30;

struct LyricWindowSlot {
    const LyricLine* line = nullptr;  // points into the document's line list; null when empty
    double start = 0.0;               // 0 in an empty slot
};

inline constexpr int kWindowSlots = 11;
inline constexpr int kCurrentSlot = 5;  // 4..0 earlier cues (4 nearest), 6..10 later ones

struct LyricWindow {
    std::array<LyricWindowSlot, kWindowSlots> slots{};

    const LyricWindowSlot& Current() const { return slots[kCurrentSlot]; }
};

}  // namespace tl
