#pragma once
// Eight bookmark slots (paths of tracks or playlists), kept in the "Bookmark" sub-key as
// "BookMark0" .. "BookMark7"; empty slots have no value.
//
// User-interface thread only.
#include <array>
#include <string>
#include <string_view>

#include "settings/Registry.h"

namespace tl {

class Bookmarks {
public:
    static constexpr int kSlots = 8;
    static constexpr size_t kMaxChars = 259;   // a path buffer of 260 with its terminator

    // Frees every slot, then reads the eight values; a missing, empty, mistyped or too long value
    // leaves its slot empty.
    void Load(const Registry& registry);
    // Deletes the sub-key, creates it again and writes one value per non-empty slot.
    void Save(Registry& registry) const;

    // False (slot unchanged) for a slot outside 0..7 or a path longer than kMaxChars, which
    // could not be read back.
    bool Set(int slot, std::u16string_view path);
    const std::u16string& Get(int slot) const;   // empty for a slot outside 0..7

    bool operator==(const Bookmarks&) const = default;

private:
    std::array<std::u16string, kSlots> slots_;
};

// The "BookMark" menu shows each bookmark as its file name without folder and extension.
std::u16string BookmarkMenuText(std::u16string_view path);

}  // namespace tl
