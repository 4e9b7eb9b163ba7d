#pragma once
// The lyrics document behind the playlist's LyricsPort. Each load takes the lyrics folder and
// code page from the settings as they are at that moment. A lyrics file wins; without one, the
// lyrics stored in the track's own tags are shown.
//
// User-interface thread only.
#include "lyrics/LyricsDocument.h"
#include "lyrics/embedded/EmbeddedLyricsReader.h"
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
        if (document_.LoadForTrack(path, options)) return;
        if (auto embedded = EmbeddedLyricsForTrack(path)) document_.LoadFromContent(std::move(*embedded));
    }
    void Clear() override { document_.Clear(); }
    bool IsLoaded() const override { return document_.Loaded(); }

private:
    LyricsDocument& document_;
    const SettingsStore& settings_;
};

}  // namespace tl
