/*
 * Holds the keys in a vector in creation order, with a hash index from lower-cased path to
 * position for quick lookup. Reads go through FindValue, to which the typed getters add a type
 * check. The typed setters build a RegValue and hand it to SetValue, which finds or creates the
 * key. A change that moves keys must rebuild the index, as DeleteKey does. Pointers to keys and
 * values should not be kept across a change, since the vectors may reallocate or shift.
 */
#include "settings/Registry.h"

#include <algorithm>

#include "platform/Text.h"

namespace tl {

namespace {

// The separator must stand right after the parent's length: "A\BC" begins with "A\B" but is not
// below it, because the character there is C.
bool IsBelow(std::u16string_view path, std::u16string_view parent) {
    return path.size() > parent.size() && path[parent.size()] == u'\\' &&
           EqualsNoCase(path.substr(0, parent.size()), parent);
}

RegValue* FindIn(RegKey& k, std::u16string_view name) {
    for (auto& v : k.values)
        if (EqualsNoCase(v.name, name)) return &v;
    return nullptr;
}

}  // namespace

RegKey* Registry::Find(std::u16string_view path) {
    auto it = index_.find(ToLowerAscii(path));
    return it == index_.end() ? nullptr : &keys_[it->second];
}

const RegKey* Registry::Find(std::u16string_view path) const {
    auto it = index_.find(ToLowerAscii(path));
    return it == index_.end() ? nullptr : &keys_[it->second];
}

RegKey& Registry::Create(std::u16string_view path) {
    if (RegKey* k = Find(path)) return *k;
    // The size before the push is the position the new key is about to take.
    index_.emplace(ToLowerAscii(path), keys_.size());
    keys_.push_back(RegKey{std::u16string(path), {}});
    return keys_.back();
}

void Registry::Reindex() {
    index_.clear();
    for (size_t i = 0; i < keys_.size(); ++i) index_.emplace(ToLowerAscii(keys_[i].path), i);
}

bool Registry::KeyExists(std::u16string_view path) const {
    if (Find(path)) return true;
    // A parent may have no entry of its own: with only "A\B" created, "A" exists here though Find
    // returns null for it.
    return std::any_of(keys_.begin(), keys_.end(), [&](const RegKey& k) { return IsBelow(k.path, path); });
}

void Registry::CreateKey(std::u16string_view path) { Create(path); }

void Registry::DeleteKey(std::u16string_view path) {
    auto gone = [&](const RegKey& k) { return EqualsNoCase(k.path, path) || IsBelow(k.path, path); };
    auto end = std::remove_if(keys_.begin(), keys_.end(), gone);
    if (end == keys_.end()) return;
    keys_.erase(end, keys_.end());
    // Erasing moved later keys down, so the positions stored for them are stale.
    Reindex();
}

const RegValue* Registry::FindValue(std::u16string_view key, std::u16string_view name) const {
    const RegKey* k = Find(key);
    if (!k) return nullptr;
    for (const auto& v : k->values)
        if (EqualsNoCase(v.name, name)) return &v;
    return nullptr;
}

std::optional<uint32_t> Registry::GetDword(std::u16string_view key, std::u16string_view name) const {
    const RegValue* v = FindValue(key, name);
    if (!v || v->type != kRegDword) return std::nullopt;
    return v->dword;
}

std::optional<std::u16string> Registry::GetString(std::u16string_view key, std::u16string_view name,
                                                  size_t maxChars) const {
    const RegValue* v = FindValue(key, name);
    // A text of exactly maxChars characters still passes.
    if (!v || v->type != kRegSz || v->text.size() > maxChars) return std::nullopt;
    return v->text;
}

std::optional<std::vector<uint8_t>> Registry::GetBinary(std::u16string_view key,
                                                        std::u16string_view name) const {
    const RegValue* v = FindValue(key, name);
    if (!v || v->type != kRegBinary) return std::nullopt;
    return v->bytes;
}

void Registry::SetValue(std::u16string_view key, RegValue value) {
    if (value.type == kRegSz) {
        // Keeps the rule that a text holds no NUL: "ab", NUL, "cd" is stored as "ab".
        if (auto nul = value.text.find(u'\0'); nul != std::u16string::npos) value.text.resize(nul);
    }
    RegKey& k = Create(key);
    // The whole value is replaced, so its type may change too, while its place in the key stays.
    if (RegValue* old = FindIn(k, value.name)) {
        value.name = old->name;   // keep the spelling already in the file
        *old = std::move(value);
    } else {
        k.values.push_back(std::move(value));
    }
}

// A name already in the key would end up there twice, and FindValue would go on returning the
// older one.
void Registry::AddNewValue(std::u16string_view key, RegValue value) {
    if (value.type == kRegSz) {
        if (auto nul = value.text.find(u'\0'); nul != std::u16string::npos) value.text.resize(nul);
    }
    Create(key).values.push_back(std::move(value));
}

void Registry::SetDword(std::u16string_view key, std::u16string_view name, uint32_t v) {
    RegValue r;
    r.name = name;
    r.type = kRegDword;
    r.dword = v;
    SetValue(key, std::move(r));
}

void Registry::SetString(std::u16string_view key, std::u16string_view name, std::u16string_view text) {
    RegValue r;
    r.name = name;
    r.type = kRegSz;
    r.text = text;
    SetValue(key, std::move(r));
}

void Registry::SetBinary(std::u16string_view key, std::u16string_view name, std::span<const uint8_t> bytes) {
    RegValue r;
    r.name = name;
    r.type = kRegBinary;
    r.bytes.assign(bytes.begin(), bytes.end());
    SetValue(key, std::move(r));
}

bool Registry::DeleteValue(std::u16string_view key, std::u16string_view name) {
    RegKey* k = Find(key);
    if (!k) return false;
    auto it = std::find_if(k->values.begin(), k->values.end(),
                           [&](const RegValue& v) { return EqualsNoCase(v.name, name); });
    if (it == k->values.end()) return false;
    // The key stays even when this was its last value.
    k->values.erase(it);
    return true;
}

}  // namespace tl
