#pragma once
// What the playlist needs from the rest of the player, as three small interfaces, so the model can
// be driven by the real engine and lyrics document or by a test double.
//
// Threads: everything here is called on the user-interface thread only (the one thread that owns
// the playlist); the engine's own threads never reach the playlist.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace tl {

// The engine as the playlist drives it.
class PlaybackPort {
public:
    virtual ~PlaybackPort() = default;
    virtual bool OpenFile(const std::u16string& path) = 0;
    virtual bool OpenUrl(const std::u16string& url) = 0;
    virtual void Close() = 0;
    virtual bool Play() = 0;
    // Stops playback and then drops every WM_PLAYER_STATE still queued, so the stopped decode
    // thread's last message is not taken for a finished track.
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual bool Seek(int64_t ms) = 0;
    virtual int64_t GetPosition() = 0;
    virtual PlayState GetState() = 0;
    virtual void GetFormatInfo(TrackFormatInfo& out) = 0;
    virtual bool GetTags(TrackTagInfo& out) = 0;
    virtual bool ReadFileTags(const std::u16string& path, TrackTagInfo& out) = 0;
    virtual bool GetStreamTitle(std::u16string& out) = 0;
    virtual void CloseOutputDevice() = 0;
    // Hands the output and streaming settings to the engine (before each open and play).
    virtual void ApplyOutputSettings() = 0;
    // The extensions (without dots) of the formats the engine was built with, in its table order.
    virtual std::vector<std::u16string> FormatExtensions() = 0;
};

// The lyrics document as the playlist uses it.
class LyricsPort {
public:
    virtual ~LyricsPort() = default;
    virtual void LoadForTrack(const std::u16string& path) = 0;
    virtual void Clear() = 0;
    virtual bool IsLoaded() const = 0;
};

// How a view keeps its rows in step with the playlist. Every call comes after the change.
class PlaylistListener {
public:
    virtual ~PlaylistListener() = default;
    virtual void OnRowAdded(int32_t index) {}
    virtual void OnRowRemoved(int32_t index) {}
    virtual void OnRowsSwapped(int32_t a, int32_t b) {}
    virtual void OnRowsCleared() {}
    // Every row's text and order may have changed (after a sort); a row's selection and focus
    // state were kept in its entry's sortState low bits.
    virtual void OnRowsReordered() {}
    virtual void OnRowTextChanged(int32_t index) {}
    virtual void OnCurrentChanged(int32_t index) {}
    // An open of entry index was attempted (ok tells whether the engine opened it).
    virtual void OnEntryOpened(int32_t index, bool ok) {}
    // The display should show the present state again (time, status, title).
    virtual void OnRefresh() {}
    // PlayEntry is about to start an entry (the window clears its A-B repeat marks here).
    virtual void OnPlayEntry() {}
    // Entry index could not be opened or played, or failed while playing: playback goes on with
    // the next entry (the notice the user sees belongs here).
    virtual void OnEntryFailed(int32_t index) {}
    // A path that no playlist line can hold was left out of a saved playlist file.
    virtual void OnPathNotSaved(const std::u16string& path) {}
    // A slow step (adding a folder, opening an entry) begins (true) or ends (false): the window
    // shows its wait cursor meanwhile.
    virtual void OnBusy(bool busy) {}
    // Selection and focus bits of a row, kept across a sort.
    virtual uint32_t RowState(int32_t index) { return 0; }
};

enum RepeatMode : int32_t { kRepeatNone = 0, kRepeatAll = 1, kRepeatOne = 2 };

}  // namespace tl
