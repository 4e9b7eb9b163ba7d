/*
 * Keeps a fixed set of path slots in memory, where an empty string marks a free slot, copies them
 * to and from one registry key, and shortens a path to a menu label.
 */
#include "settings/Bookmarks.h"

namespace tl {

namespace {

std::u16string ValueName(int slot) { return u"BookMark" + std::u16string(1, char16_t(u'0' + slot)); }

// Get returns a reference, so an out-of-range slot needs an empty string that outlives the call.
const std::u16string kEmpty;

}  // namespace

void Bookmarks::Load(const Registry& registry) {
    for (int i = 0; i < kSlots; ++i) {
        slots_[i].clear();
        if (auto v = registry.GetString(kBookmarkKey, ValueName(i), kMaxChars)) slots_[i] = std::move(*v);
    }
}

void Bookmarks::Save(Registry& registry) const {
    // Dropping the key first removes the values of slots emptied since the last save.
    registry.DeleteKey(kBookmarkKey);
    registry.CreateKey(kBookmarkKey);
    for (int i = 0; i < kSlots; ++i)
        if (!slots_[i].empty()) registry.SetString(kBookmarkKey, ValueName(i), slots_[i]);
}

bool Bookmarks::Set(int slot, std::u16string_view path) {
    if (slot < 0 || slot >= kSlots || path.size() > kMaxChars) return false;
    slots_[slot] = path;
    // A NUL ends a registry text; keep what would be read back.
    if (auto nul = slots_[slot].find(u'\0'); nul != std::u16string::npos) slots_[slot].resize(nul);
    return true;
}

const std::u16string& Bookmarks::Get(int slot) const {
    return slot < 0 || slot >= kSlots ? kEmpty : slots_[slot];
}

std::u16string BookmarkMenuText(std::u16string_view path) {
    size_t slash = path.rfind(u'/');
    std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind(u'.');
    // A leading dot is no suffix: "/m/.ogg" gives ".ogg", while "/m/a.b.ogg" gives "a.b".
    if (dot != std::u16string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::u16string(name);
}

}  // namespace tl
