/*
 * Keeps the list of bindings and the remembered Show/Hide index in step while the list is loaded,
 * saved or replaced. The two preset maps are built through Assign, so their index is set as well.
 */
#include "settings/KeyMap.h"

#include <string>

namespace tl {

namespace {

std::u16string Numbered(std::u16string_view base, int d) {
    std::u16string s(base);
    for (char c : std::to_string(d)) s += char16_t(c);
    return s;
}

}  // namespace

KeyMap KeyMap::Default() {
    KeyMap m;
    m.Assign({{KeyBinding::kAlways, 0x0D, kCommandPlayPause}});
    return m;
}

KeyMap KeyMap::ResetBindings() {
    KeyMap m;
    m.Assign({{KeyBinding::kAlways, 0x0D, kCommandPlayPause},
              {KeyBinding::kAlways, 0x25, kCommandRew},
              {KeyBinding::kAlways, 0x27, kCommandFF}});
    return m;
}

void KeyMap::Load(const Registry& registry) {
    bindings_.clear();
    // Only a missing sub-key gives the default. One that exists without bindings gives an empty
    // map, so a saved empty map stays empty.
    if (!registry.KeyExists(kKeyMapKey)) {
        *this = Default();
        return;
    }
    for (int d = 0; d < kMaxBindings; ++d) {
        auto flags = registry.GetDword(kKeyMapKey, Numbered(u"KeyVirt", d));
        auto key = registry.GetDword(kKeyMapKey, Numbered(u"KeyCode", d));
        auto command = registry.GetDword(kKeyMapKey, Numbered(u"KeyCmd", d));
        if (!flags || !key || !command) continue;
        bindings_.push_back({uint8_t(*flags & 0xFF), uint16_t(*key & 0xFFFF), uint16_t(*command & 0xFFFF)});
    }
    FindShowHide();
}

void KeyMap::Save(Registry& registry) const {
    // Without the deletion, old numbers would survive a shorter list: after five bindings, saving
    // three would leave 3 and 4 to be read back. Other values in this sub-key go too and have to
    // be written after this call.
    registry.DeleteKey(kKeyMapKey);
    registry.CreateKey(kKeyMapKey);
    const int count = std::min<int>(int(bindings_.size()), kMaxBindings);
    for (int d = 0; d < count; ++d) {
        registry.SetDword(kKeyMapKey, Numbered(u"KeyVirt", d), bindings_[d].flags);
        registry.SetDword(kKeyMapKey, Numbered(u"KeyCode", d), bindings_[d].key);
        registry.SetDword(kKeyMapKey, Numbered(u"KeyCmd", d), bindings_[d].command);
    }
}

void KeyMap::Assign(std::vector<KeyBinding> bindings) {
    bindings_ = std::move(bindings);
    FindShowHide();
}

// The pointer leads into bindings_, so it must not be kept across Load or Assign.
const KeyBinding* KeyMap::FindKey(uint16_t key) const {
    for (const auto& b : bindings_)
        if (b.key == key) return &b;
    return nullptr;
}

void KeyMap::FindShowHide() {
    showHide_ = -1;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        if (bindings_[i].command == kCommandShowHide) {
            showHide_ = int(i);
            return;
        }
    }
}

}  // namespace tl
