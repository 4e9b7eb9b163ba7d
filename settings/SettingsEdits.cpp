#include "settings/SettingsEdits.h"

#include "settings/Registry.h"
#include "settings/SettingsStore.h"

namespace tl {

void TakeEdits(const SettingsStore& opened, const SettingsStore& edited, SettingsStore& live) {
    Registry before, after, merged;
    opened.WriteTo(before);
    edited.WriteTo(after);
    live.WriteTo(merged);
    bool changed = false;
    for (const RegKey& key : after.Keys()) {
        for (const RegValue& value : key.values) {
            const RegValue* was = before.FindValue(key.path, value.name);
            if (was && *was == value) continue;
            merged.SetValue(key.path, value);
            changed = true;
        }
    }
    // A value the edit removed (a cleared bookmark, a key binding less) goes from live too.
    for (const RegKey& key : before.Keys()) {
        for (const RegValue& value : key.values) {
            if (after.FindValue(key.path, value.name)) continue;
            merged.DeleteValue(key.path, value.name);
            changed = true;
        }
    }
    if (!changed) return;
    // Every group whose values can be missing (bookmarks, key bindings) is read afresh, and every
    // other value is always written, so reading the merged values back gives live the edits.
    live.ReadFrom(merged);
}

}  // namespace tl
