/*
 * Adds the main window's values to the store's reset, read and write, each of which runs the base
 * version first. The plain numbers go through one table of names and member pointers, so reading
 * and writing cannot differ in their names.
 */
#include "settings/MainSettings.h"

#include <string_view>
#include <utility>

namespace tl {

namespace {

// The display and lyrics-mode values of the main key, in the order they are written.
constexpr std::pair<std::u16string_view, int32_t MainSettings::*> kDwordValues[] = {
    {u"DispAutoOff", &MainSettings::dispAutoOff},
    {u"DispAutoOn", &MainSettings::dispAutoOn},
    {u"DispEnableBattery", &MainSettings::dispEnableBattery},
    {u"ShowMode", &MainSettings::showMode},
    {u"AlwaysTurnOnBackLight", &MainSettings::alwaysTurnOnBackLight},
    {u"SentenceMode", &MainSettings::sentenceMode},
};

}  // namespace

MainSettings::MainSettings(int screenWidth, int screenHeight) : SettingsStore(screenWidth, screenHeight) {}

void MainSettings::ResetToDefaults() {
    SettingsStore::ResetToDefaults();
    keyMap = KeyMap::Default();
    // These values repeat the member initialisers in the header; change both together.
    releaseKeyMap = 1;
    dispAutoOff = 0;
    dispAutoOn = 0;
    dispEnableBattery = 0;
    alwaysTurnOnBackLight = 0;
    showMode = 1;
    sentenceMode = 2;
    searchUrl.clear();
    lyricsDownload = {};
}

bool MainSettings::ReadFrom(const Registry& r) {
    const bool keyOpen = SettingsStore::ReadFrom(r);
    keyMap.Load(r);
    if (r.KeyExists(kKeyMapKey)) {
        // A sub-key without this value gives 1, whatever the field held; without the sub-key the
        // field is left alone.
        releaseKeyMap = 1;
        if (auto v = r.GetDword(kKeyMapKey, u"ReleaseKeyMap")) releaseKeyMap = int32_t(*v);
    }
    // A missing value leaves its field as it was, so defaults need ResetToDefaults beforehand.
    for (const auto& [name, field] : kDwordValues)
        if (auto v = r.GetDword(kMainKey, name)) this->*field = int32_t(*v);
    if (auto v = r.GetString(kMainKey, u"SearchURL", kMaxSearchUrlChars)) searchUrl = std::move(*v);
    lyricsDownload.Read(r);
    return keyOpen;
}

void MainSettings::WriteTo(Registry& r) const {
    SettingsStore::WriteTo(r);
    keyMap.Save(r);
    // Must follow keyMap.Save, which deletes the sub-key with all its values.
    r.SetDword(kKeyMapKey, u"ReleaseKeyMap", uint32_t(releaseKeyMap));
    for (const auto& [name, field] : kDwordValues) r.SetDword(kMainKey, name, uint32_t(this->*field));
    r.SetString(kMainKey, u"SearchURL", searchUrl);
    lyricsDownload.Write(r);
}

}  // namespace tl
