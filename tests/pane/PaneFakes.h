#pragma once
// A playlist over small in-memory doubles of the engine and the lyrics document, with real files
// (the playlist only takes paths that exist) in a fresh folder.
#include <set>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "playlist/Playlist.h"
#include "settings/SettingsStore.h"
#include "tests/support/TempDir.h"

namespace tl::test {

class PanePlayer : public PlaybackPort {
public:
    std::string openPath;   // UTF-8; "" when nothing is open
    PlayState state = kStopped;
    std::vector<std::string> played;   // the path of every Play that started a track

    bool OpenFile(const std::u16string& path) override {
        Close();
        openPath = Utf16ToUtf8(path);
        return true;
    }
    bool OpenUrl(const std::u16string& url) override { return OpenFile(url); }
    void Close() override {
        Stop();
        openPath.clear();
    }
    bool Play() override {
        if (openPath.empty() || state == kPlaying) return false;
        state = kPlaying;
        played.push_back(openPath);
        return true;
    }
    void Stop() override { state = kStopped; }
    void Pause() override { state = state == kPlaying ? kPaused : state == kPaused ? kPlaying : state; }
    bool Seek(int64_t) override { return !openPath.empty(); }
    int64_t GetPosition() override { return 0; }
    PlayState GetState() override { return state; }
    void GetFormatInfo(TrackFormatInfo& out) override { out = TrackFormatInfo{0, 0, 2, 44100, 1411, 1000}; }
    bool GetTags(TrackTagInfo&) override { return false; }
    bool ReadFileTags(const std::u16string&, TrackTagInfo&) override { return false; }
    std::u16string streamTitle;
    bool GetStreamTitle(std::u16string& out) override {
        if (streamTitle.empty()) return false;
        out = streamTitle;
        return true;
    }
    void CloseOutputDevice() override {}
    void ApplyOutputSettings() override {}
    std::vector<std::u16string> FormatExtensions() override { return {u"mp3"}; }
};

class PaneLyrics : public LyricsPort {
public:
    bool loaded = false;
    void LoadForTrack(const std::u16string&) override { loaded = true; }
    void Clear() override { loaded = false; }
    bool IsLoaded() const override { return loaded; }
};

// The playlist and its files; names are given without folder and get ".mp3".
struct PaneWorld {
    TempDir dir{"pane"};
    PanePlayer player;
    PaneLyrics lyrics;
    SettingsStore settings;
    Playlist list{player, lyrics, settings};

    std::string PathOf(const std::string& name) const { return dir.Path(name + ".mp3"); }
    void Add(const std::vector<std::string>& names) {
        for (const auto& n : names) list.AddEntry(Utf8ToUtf16(dir.File(n + ".mp3", "ID3")));
    }
    // The entries' texts in playlist order.
    std::vector<std::u16string> Texts() {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.EntryText(i));
        return out;
    }
};

}  // namespace tl::test
