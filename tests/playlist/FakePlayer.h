#pragma once
// Test doubles for the playlist's ports: an engine that opens and plays in memory, a lyrics
// document that remembers what it loaded, and a view that keeps rows like a list control would.
#include <cstdint>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "playlist/Playlist.h"
#include "sources/Formats.h"
#include "tests/support/TempDir.h"

namespace tl::test {

inline void SetTag(char16_t (&field)[kTagChars], std::u16string_view text) {
    size_t n = std::min<size_t>(text.size(), kTagChars - 1);
    std::copy_n(text.begin(), n, field);
    field[n] = 0;
}

inline TrackTagInfo Tags(std::u16string_view artist, std::u16string_view title) {
    TrackTagInfo t;
    SetTag(t.artist, artist);
    SetTag(t.title, title);
    return t;
}

class FakePlayer : public PlaybackPort {
public:
    // Paths (UTF-8) the engine refuses to open; tags and durations known per path.
    std::set<std::string> unopenable;
    std::map<std::string, TrackTagInfo> tags;
    std::map<std::string, int32_t> durations;

    std::string openPath;           // "" when nothing is open
    PlayState state = kStopped;
    int64_t position = 0;
    int opens = 0, plays = 0, stops = 0, closes = 0, deviceCloses = 0, readTags = 0;
    std::vector<std::string> openLog;   // every OpenFile/OpenUrl, in order
    static constexpr int kRunawayOpens = 10000;

    bool OpenFile(const std::u16string& path) override {
        Close();
        ++opens;
        std::string p = Utf16ToUtf8(path);
        openLog.push_back(p);
        // A playlist that keeps retrying failures would hang its test: past this many opens
        // everything opens, so the test ends and fails on its counts instead.
        if (unopenable.count(p) && opens < kRunawayOpens) return false;
        openPath = p;
        return true;
    }
    bool OpenUrl(const std::u16string& url) override { return OpenFile(url); }
    void Close() override {
        Stop();
        ++closes;
        openPath.clear();
    }
    bool Play() override {
        if (openPath.empty() || state == kPlaying || state == kPreparing) return false;
        if (state == kPaused) { state = kPlaying; return true; }
        ++plays;
        state = kPlaying;
        return true;
    }
    void Stop() override {
        ++stops;
        state = kStopped;
        position = 0;
    }
    void Pause() override {
        if (state == kPlaying) state = kPaused;
        else if (state == kPaused) state = kPlaying;
    }
    bool Seek(int64_t ms) override {
        if (openPath.empty()) return false;
        position = ms < 0 ? 0 : ms;
        return true;
    }
    int64_t GetPosition() override { return openPath.empty() ? 0 : position; }
    PlayState GetState() override { return state; }
    void GetFormatInfo(TrackFormatInfo& out) override {
        if (openPath.empty()) return;
        out = TrackFormatInfo{0, 0, 2, 44100, 1411, durations.count(openPath) ? durations[openPath] : 1000};
    }
    bool GetTags(TrackTagInfo& out) override {
        auto it = tags.find(openPath);
        if (openPath.empty() || it == tags.end()) return false;
        out = it->second;
        return true;
    }
    bool ReadFileTags(const std::u16string& path, TrackTagInfo& out) override {
        ++readTags;
        auto it = tags.find(Utf16ToUtf8(path));
        if (it == tags.end()) return false;
        out = it->second;
        return true;
    }
    std::u16string streamTitle;
    bool GetStreamTitle(std::u16string& out) override {
        if (streamTitle.empty()) return false;
        out = streamTitle;
        return true;
    }
    void CloseOutputDevice() override { ++deviceCloses; }
    int applied = 0;
    void ApplyOutputSettings() override { ++applied; }
    // The real engine's formats, so the folder walk is tested with the extensions it will see.
    std::vector<std::u16string> FormatExtensions() override { return tl::FormatExtensions(BuiltInFormats()); }

    // The decode thread reached the end of the data (or failed): the engine stops by itself.
    void EndTrack() {
        state = kStopped;
        position = 0;
    }
};

class FakeLyrics : public LyricsPort {
public:
    std::string loadedFor;   // "" when clear
    int loads = 0, clears = 0;
    void LoadForTrack(const std::u16string& path) override {
        ++loads;
        loadedFor = Utf16ToUtf8(path);
    }
    void Clear() override {
        ++clears;
        loadedFor.clear();
    }
    bool IsLoaded() const override { return !loadedFor.empty(); }
};

// Keeps rows the way a list view does, from the listener calls alone.
class RowView : public PlaylistListener {
public:
    explicit RowView(Playlist*& list) : list_(list) {}
    std::vector<std::u16string> rows;
    int32_t current = -1;
    std::vector<std::pair<int32_t, bool>> opened;

    void OnRowAdded(int32_t i) override { rows.insert(rows.begin() + i, list_->EntryText(i)); }
    void OnRowRemoved(int32_t i) override { rows.erase(rows.begin() + i); }
    void OnRowsSwapped(int32_t a, int32_t b) override { std::swap(rows[a], rows[b]); }
    void OnRowsCleared() override { rows.clear(); }
    void OnRowsReordered() override {
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = list_->EntryText(static_cast<int32_t>(i));
    }
    void OnRowTextChanged(int32_t i) override {
        if (i >= 0 && i < static_cast<int32_t>(rows.size())) rows[i] = list_->EntryText(i);
    }
    void OnCurrentChanged(int32_t i) override { current = i; }
    void OnEntryOpened(int32_t i, bool ok) override {
        EXPECT_GT(busyDepth, 0) << "an open runs inside a busy step";
        opened.emplace_back(i, ok);
    }
    std::vector<int32_t> failed;
    void OnEntryFailed(int32_t i) override { failed.push_back(i); }
    std::vector<std::u16string> notSaved;
    void OnPathNotSaved(const std::u16string& path) override { notSaved.push_back(path); }
    int busyDepth = 0;
    void OnBusy(bool busy) override { busyDepth += busy ? 1 : -1; }

private:
    Playlist*& list_;
};

inline std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }

}  // namespace tl::test
