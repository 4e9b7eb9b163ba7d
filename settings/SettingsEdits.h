#pragma once
// What a dialog that edits a copy of the settings hands back: only the values it changed. The
// copy is compared with the settings as the dialog opened on them, value by value as the registry
// holds them, so whatever changed elsewhere meanwhile (shuffle from the desktop, the volume, the
// window's position) stays as it is unless the dialog changed that very value.
//
// User-interface thread only.
namespace tl {

class SettingsStore;

// Every saved value that differs between `opened` and `edited` is set in `live`; the others, and
// what is held but not saved (the plug-in extensions, the sleep timer's state), are left alone.
// A value `live` would refuse on reading (a text over its limit) keeps live's value.
void TakeEdits(const SettingsStore& opened, const SettingsStore& edited, SettingsStore& live);

}  // namespace tl
