#pragma once
// The playlist with its current entry, playback order and transport commands: the toolkit-free
// half of the player window. The Qt window and the headless front end each own one and keep their
// rows in step through a PlaylistListener.
//
// Threads: user-interface thread only. Engine state changes reach it through OnPlayerState,
// called by the owner when it takes a WM_PLAYER_STATE from its queue.
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "playlist/PlaylistEntry.h"
#include "playlist/PlaylistPorts.h"
#include "playlist/PointerList.h"
#include "settings/SettingsStore.h"

namespace tl {

// Command ids of the transport and playlist commands.
enum PlaylistCommand : uint16_t {
    kCmdSavePlaylist = 40001,
    kCmdRepeat = 40016,
    kCmdShuffle = 40017,
    kCmdPlayPause = 40027,
    kCmdStop = 40036,
    kCmdPrevious = 40037,
    kCmdNext = 40038,
    kCmdDelete = 40051,
    kCmdDown = 40052,
    kCmdUp = 40053,
    kCmdRepeatNone = 40054,
    kCmdRepeatAll = 40055,
    kCmdRepeatOne = 40056,
    kCmdDeleteAll = 40063,
    kCmdByFileName = 40072,
    kCmdRew = 40074,
    kCmdFF = 40075,
    kCmdByFilePath = 40111,
    kCmdByArtist = 40139,
    kCmdReverse = 40140,
};

enum SortKind : int32_t { kSortByFileName = 0, kSortByFilePath = 1, kSortByArtist = 3, kSortReverse = 100 };

// Tag of a command list handed over by a second start.
constexpr uint32_t COMMAND_LIST_TAG = 563;

class Playlist {
public:
    // The ports and the settings must outlive the playlist; the listener may be null. Of the
    // settings it uses "Repeat", "Shuffle", "AddExisting", "SearchSubFolders", "Resume",
    // "ResumeTrack", "ResumeTime", "PlayOnStart", "SaveDefPlayList" and the plug-in extensions.
    Playlist(PlaybackPort& player, LyricsPort& lyrics, SettingsStore& settings,
             PlaylistListener* listener = nullptr);
    Playlist(const Playlist&) = delete;
    Playlist& operator=(const Playlist&) = delete;

    void SetListener(PlaylistListener* listener) { listener_ = listener; }
    void SeedRandom(uint32_t seed) { random_.seed(seed); }

    int32_t Count() const { return entries_.Count(); }
    int32_t CurrentIndex() const { return current_; }
    const PlaylistEntry* Entry(int32_t i) const { return entries_.Get(i); }
    SettingsStore& Settings() { return settings_; }

    // --- adding, removing, moving, sorting
    bool AddEntry(const std::u16string& path, const std::u16string& title = {});
    void AddFolder(const std::u16string& folder);
    bool DeleteEntry(int32_t i);
    void DeleteAllEntries();
    bool MoveEntryUp(int32_t i);
    bool MoveEntryDown(int32_t i);
    void SortEntries(int32_t kind);

    // --- order and playback
    int32_t NextIndex(bool automatic, bool stopAtEnd);
    int32_t PreviousIndex() const;
    int32_t ResetPlayedFlags();
    bool OpenEntry(int32_t i);
    bool PlayEntry(int32_t i);
    void OpenFirstIfNoneCurrent();

    // --- texts and path tests
    bool EntryText(int32_t i, std::u16string& out);
    std::u16string EntryText(int32_t i);
    // "http://" or "https://" at the start, exact case.
    static bool IsUrl(const std::u16string& path);
    static bool IsPlayableLocation(const std::u16string& path);
    bool AlreadyInPlaylist(const std::u16string& path) const;
    // The engine's format extensions followed by the plug-in ones, without dots.
    std::vector<std::u16string> PlayableExtensions() const;

    // --- commands (transport, modes, rows). selectedRow is the view's selection or -1.
    // Returns false for ids this class does not handle.
    bool ExecuteCommand(uint16_t id, int32_t selectedRow = -1);
    void PlayPause(int32_t selectedRow = -1);
    void StopCommand();
    void PreviousCommand();
    void NextCommand();
    void SetRepeat(int32_t mode);
    void ToggleShuffle();

    // A WM_PLAYER_STATE the engine posted, taken from the queue.
    void OnPlayerState(PlayState state, bool error);

    // --- playlist files
    // A local file named ".m3u" or ".pls" (a URL is never one: it is played as a stream).
    static bool IsPlaylistFile(const std::u16string& path);
    // Adds the entries of an M3U or PLS file, those whose files are absent right now included (the
    // file is the user's list: they are skipped when played). False when the file exists but could
    // not be read.
    bool LoadPlaylist(const std::u16string& path);
    // Refuses (false) to replace the default playlist when it existed at start but could not be
    // read, so a run never overwrites a list it did not see.
    bool SavePlaylist(const std::u16string& path);
    bool AddRelative(const std::u16string& folder, const std::u16string& path, const std::u16string& title);

    // --- hand-off, start-up and exit
    // Replaces the playlist by the given paths (folders, playlist files, tracks, URLs) and plays.
    void HandOff(const std::vector<std::u16string>& paths);
    // A command list as a second start sends it (double-NUL UTF-16); other tags are ignored.
    void ReceiveCommandList(uint32_t tag, std::u16string_view list);
    // Fills the playlist from the default playlist and restores the resume point (the start-up
    // without paths). Does nothing when "SaveDefPlayList" is off.
    void StartFromDefaultPlaylist(const std::u16string& defaultPath);
    // The default playlist existed at start but could not be read: the exit step must not
    // replace it with what this session holds.
    bool DefaultPlaylistUnreadable() const { return defaultUnreadable_; }
    // At exit: the resume values (when "Resume" is on), then the player is stopped and closed.
    void RecordResumePoint();
    void ClosePlayer();

private:
    struct CompareParam;
    // Tells the listener that a slow step runs while it lives.
    class BusyScope {
    public:
        explicit BusyScope(PlaylistListener* l) : l_(l) { if (l_) l_->OnBusy(true); }
        ~BusyScope() { if (l_) l_->OnBusy(false); }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    private:
        PlaylistListener* l_;
    };
    void Append(std::unique_ptr<PlaylistEntry> e, std::u16string foldedPath);
    bool AlreadyInPlaylistFolded(const std::u16string& foldedPath) const;
    std::unique_ptr<PlaylistEntry> Remove(int32_t i);
    void ClearEntries();
    void SetCurrent(int32_t i);
    void PlayerClosed();
    int32_t RandomIndex();
    // Plays entry index, or when it fails the next one by the order rules, until one plays, the
    // list ends (without repeat) or every entry has failed since the last one that played.
    void PlayOnward(int32_t index);
    // Marks entry i as failed; false once every entry has failed.
    bool NoteFailure(int32_t i);
    void ClearFailures();
    // The end of the list without repeat: the first entry (or a shuffled one) is opened, not played.
    void ListEnded();
    // Adds an entry read from a playlist file: absent files are kept.
    bool AddListed(const std::u16string& path, const std::u16string& title);
    // AddEntry for a path already known to be playable (a regular file the folder listing saw).
    bool AddPlayable(const std::u16string& path, std::u16string foldedPath, const std::u16string& title = {});

    PlaybackPort& player_;
    LyricsPort& lyrics_;
    SettingsStore& settings_;
    PlaylistListener* listener_;

    PointerList<PlaylistEntry> entries_;
    int32_t current_ = -1;
    bool lastOpenOk_ = false;
    int32_t failedCount_ = 0;          // entries with their failed flag set
    bool defaultUnreadable_ = false;
    // Count of entries per case-folded path, so the duplicate check is not a scan of the list.
    std::unordered_map<std::u16string, int32_t> pathCount_;
    std::minstd_rand random_;
};

// Splits a double-NUL command list into its strings; the first empty string ends it.
std::vector<std::u16string> SplitCommandList(std::u16string_view list);

}  // namespace tl
