#pragma once
// The lyrics document behind the playlist's LyricsPort. Each load takes the lyrics folder and
// code page from the settings as they are at that moment.
//
// User-interface thread only.
#include "lyrics/LyricsDocument.h"
#include "playlist/PlaylistPorts.h"
#include "settings/SettingsStore.h"

namespace tl {

class DocumentLyrics : public LyricsPort {
public:
    DocumentLyrics(LyricsDocument& document, const SettingsStore& settings)
        : document_(document), settings_(settings) {}

    void LoadForTrack(const std::u16string& path) override {
        LyricsOptions options;
        options.codePage = static_cast<uint32_t>(settings_.lyricsEncode);
        options.useFolder = settings_.useFolder != 0;
        options.lyricsFolder = settings_.lyricsFolder;
        document_.LoadForTrack(path, options);
    }
    void Clear() override { document_.Clear(); }
    bool IsLoaded() const override { return document_.Loaded(); }

private:
    LyricsDocument& document_;
    const SettingsStore& settings_;
};

}  // namespace tl
