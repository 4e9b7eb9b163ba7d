#pragma once
// The main window's settings: the store plus the key map and the display, lyrics-mode and lyrics
// search values. Loading and saving run the store's part first.
//
// Values:
//   "Key" sub-key: the key map (see KeyMap) and "ReleaseKeyMap" 1.
//   main key, written after the store's values: "DispAutoOff" 0, "DispAutoOn" 0,
//     "DispEnableBattery" 0, "ShowMode" 1, "AlwaysTurnOnBackLight" 0, "SentenceMode" 2,
//     "SearchURL" "" (read with a limit of 2048 bytes, terminator included), then the lyrics
//     download values (see LyricsDownloadSettings).
//
// User-interface thread only.
#include "settings/KeyMap.h"
#include "settings/LyricsDownloadSettings.h"
#include "settings/SettingsStore.h"

namespace tl {

class MainSettings : public SettingsStore {
public:
    static constexpr size_t kMaxSearchUrlChars = 2048 / 2 - 1;

    explicit MainSettings(int screenWidth = 240, int screenHeight = 320);

    void ResetToDefaults() override;
    bool ReadFrom(const Registry& registry) override;
    void WriteTo(Registry& registry) const override;

    KeyMap keyMap = KeyMap::Default();
    int32_t releaseKeyMap = 1;
    int32_t dispAutoOff = 0;            // seconds; 0 never
    int32_t dispAutoOn = 0;
    int32_t dispEnableBattery = 0;
    int32_t alwaysTurnOnBackLight = 0;
    int32_t showMode = 1;               // 0 playlist .. 4 all
    int32_t sentenceMode = 2;           // 0 one sentence, 1 scroll, 2 multi-sentence
    std::u16string searchUrl;
    LyricsDownloadSettings lyricsDownload;
};

}  // namespace tl
