#include "settings/MainSettings.h"

namespace tl {

MainSettings::MainSettings(int screenWidth, int screenHeight) : SettingsStore(screenWidth, screenHeight) {}

void MainSettings::ResetToDefaults() {
    SettingsStore::ResetToDefaults();
    keyMap = KeyMap::Default();
    releaseKeyMap = 1;
    dispAutoOff = 0;
    dispAutoOn = 0;
    dispEnableBattery = 0;
    alwaysTurnOnBackLight = 0;
    showMode = 1;
    sentenceMode = 2;
    searchUrl.clear();
}

bool MainSettings::ReadFrom(const Registry& r) {
    const bool keyOpen = SettingsStore::ReadFrom(r);
    keyMap.Load(r);
    if (r.KeyExists(kKeyMapKey)) {
        releaseKeyMap = 1;
        if (auto v = r.GetDword(kKeyMapKey, u"ReleaseKeyMap")) releaseKeyMap = int32_t(*v);
    }
    auto dword = [&](std::u16string_view name, int32_t& field) {
        if (auto v = r.GetDword(kMainKey, name)) field = int32_t(*v);
    };
    dword(u"DispAutoOff", dispAutoOff);
    dword(u"DispAutoOn", dispAutoOn);
    dword(u"DispEnableBattery", dispEnableBattery);
    dword(u"AlwaysTurnOnBackLight", alwaysTurnOnBackLight);
    dword(u"ShowMode", showMode);
    dword(u"SentenceMode", sentenceMode);
    if (auto v = r.GetString(kMainKey, u"SearchURL", kMaxSearchUrlChars)) searchUrl = std::move(*v);
    return keyOpen;
}

void MainSettings::WriteTo(Registry& r) const {
    SettingsStore::WriteTo(r);
    keyMap.Save(r);
    r.SetDword(kKeyMapKey, u"ReleaseKeyMap", uint32_t(releaseKeyMap));
    r.SetDword(kMainKey, u"DispAutoOff", uint32_t(dispAutoOff));
    r.SetDword(kMainKey, u"DispAutoOn", uint32_t(dispAutoOn));
    r.SetDword(kMainKey, u"DispEnableBattery", uint32_t(dispEnableBattery));
    r.SetDword(kMainKey, u"ShowMode", uint32_t(showMode));
    r.SetDword(kMainKey, u"AlwaysTurnOnBackLight", uint32_t(alwaysTurnOnBackLight));
    r.SetDword(kMainKey, u"SentenceMode", uint32_t(sentenceMode));
    r.SetString(kMainKey, u"SearchURL", searchUrl);
}

}  // namespace tl
