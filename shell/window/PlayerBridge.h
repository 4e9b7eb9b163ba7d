#pragma once
// The one object through which the window reaches the player core. It owns the core (engine,
// settings, lyrics, playlist) and turns the engine's events into Qt signals on the window's
// thread: the core's queue wakes the bridge with a posted event, so the decode thread never waits
// for the window, and the bridge takes every queued event, lets the core act on it first (a
// finished track moves the playlist on) and then tells the window.
//
// A Stop the window orders drops the engine's state events still queued (the core does that), so
// the stopped decode thread's last Stopped is never taken for a finished track.
//
// User-interface thread only, except for the wake-up the engine's threads post.
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tl {

class LyricsDocument;
class MainSettings;
class Playlist;
class PlaylistListenerFanout;
struct EffectParams;
struct EffectState;
struct EqualizerSettings;
struct PresetGroups;
struct LyricsFont;
struct OfferedType;
struct OutputOptions;
struct StreamingOptions;
class Associations;

class PlayerBridge : public QObject {
    Q_OBJECT
public:
    // audioChoice: "alsa", "null" or "wav:PATH[,fast]"; empty lets TUNELUME_AUDIO decide.
    explicit PlayerBridge(const std::string& audioChoice = {}, QObject* parent = nullptr);
    ~PlayerBridge() override;

    // Reads the registry file and hands the engine its settings.
    void LoadSettings();
    // With paths: the playlist is replaced by them and playback starts. Without: the default
    // playlist and the resume point.
    void Start(const QStringList& paths);
    // The same with the paths as the command line gave them (names that are not valid text in the
    // locale survive byte for byte).
    void Start(const std::vector<std::u16string>& paths);
    // A second start's paths: the playlist is replaced and the current entry plays.
    void HandOff(const QStringList& paths);
    // The exit steps: resume values, the player stopped and closed, the default playlist and every
    // setting saved. Runs once.
    void Exit();
    bool Exited() const;

    // Runs a command id; selectedRow is the pane's selection or -1. False for unknown ids.
    bool ExecuteCommand(int id, int selectedRow = -1);

    // --- what is playing (0 Stopped, 1 Playing, 2 Paused, 3 Preparing)
    int State() const;
    qint64 PositionMs();
    qint64 DurationMs();
    bool Seek(qint64 ms);
    struct Format {
        int version = 0, layer = 0, channels = 0, sampleRate = 0, kbps = 0;
        qint64 durationMs = 0;
    };
    // The engine's format of the open track.
    Format EngineFormat();
    // The current entry's format record, as the playlist keeps it (zeros without one).
    Format CurrentFormat() const;
    int CurrentIndex() const;
    int Count() const;
    QString EntryText(int index);
    QString CurrentText();
    bool CurrentIsUrl() const;
    // The last stream title the engine posted (empty when none came since the last open).
    QString StreamTitle() const;
    // 0 none, 2 connecting, 3 buffering, 4 streaming; the engine plays files only so far.
    int StreamPhase() const;
    // Pre-buffer fill, 0 to 100, while buffering.
    int StreamBufferPercent() const;
    // True from a successful Play until the player stops it or its Stopped event is handled.
    bool Running() const;

    // --- the loaded track as the desktop is told about it
    struct TrackInfo {
        QString title, artist, album;
        QString location;           // a file's path or a stream's address
        bool isUrl = false;
        qint64 lengthMs = 0;        // 0 unknown
        bool hasLyrics = false;
        QString lyrics;             // the loaded lyrics as plain text, one line per sung line
        quint64 openSerial = 0;     // changes with every entry opened
        bool operator==(const TrackInfo&) const = default;
    };
    // nullopt while no entry is current.
    std::optional<TrackInfo> CurrentTrack();
    // Changes whenever the lyrics document's contents are replaced.
    quint64 LyricsGeneration() const;
    // A file or an address to play now: added to the playlist unless it is there already, then
    // played. False when it cannot be played.
    bool PlayLocation(const QString& pathOrUrl);
    // The MIME types of the formats the engine plays.
    QStringList MimeTypes() const;

    // --- volume: left in the low 16 bits, right in the high ones; 65535 is unity.
    quint32 Volume();
    void SetVolume(quint32 volume);

    // --- the playlist (toolkit-free); every view follows it through the fan-out listener.
    Playlist& List();
    PlaylistListenerFanout& Listeners();

    // --- the settings the window reads and writes
    int UiScale() const;
    int ShowMode() const;
    void SetShowMode(int mode);
    QString SkinFile() const;
    bool TrayIcon() const;
    QPoint WindowPosition() const;
    void SetWindowPosition(QPoint at);
    bool TimeReverse() const;
    void SetTimeReverse(bool on);
    bool DrawPeek() const;
    // Also switches the engine's level metering.
    void SetDrawPeek(bool on);
    bool ScrollTitle() const;
    int Repeat() const;
    bool Shuffle() const;
    // Every setting, for the menus' check marks and the dialogs (bookmarks, "SearchSubFolders").
    MainSettings& Settings();
    bool LyricsLoaded() const;

    // --- A-B repeat marks (ms, -1 unset)
    int MarkA() const;
    int MarkB() const;
    // Starting another entry clears them; true when there were any.
    bool ClearMarks();
    // The position update's repeat check: true when it sought back to A.
    bool CheckRepeat();

    // --- the sleep timer, at a millisecond tick count
    void ArmSleepTimer(bool armed, quint32 now);
    bool SleepTimerArmed() const;
    // True when the time ran out and playback was stopped.
    bool SleepTick(quint32 now);

    // --- how full the buffers are, in bytes, for the About box
    struct Buffers {
        quint32 streamUsed = 0, streamTotal = 0, audioUsed = 0, audioTotal = 0;
    };
    Buffers BufferInfo();

    // --- "Open URL..." and the file chooser's types
    // Location0 .. Location4, newest first.
    QStringList UrlHistory() const;
    // A typed address ("http://" put in front when it has no scheme) pushed into the history and
    // written at once; empty when the text gives no address.
    QString AcceptTypedUrl(const QString& typed);
    // The engine's own extensions, without dots, in its table order.
    std::vector<std::u16string> AudioExtensions() const;

    // --- sound effects (settings/EffectState.h): each change reaches the engine at once; the
    // settings file keeps them from the engine when it is written.
    EffectState Effects();
    void SetEqualizer(const EqualizerSettings& eq);
    // kind: kEffectReverb, kEffectEcho, kEffectSurround or kEffect3DChorus.
    void SetEffect(int kind, const EffectParams& params);
    void SetBassBoost(int level);
    // Preset files (settings/Presets.h) into the engine and out of it.
    bool ReadPreset(const std::u16string& path);
    bool WritePreset(const std::u16string& path, const PresetGroups& groups);

    // --- lyrics download
    // Loads the lyrics again when the track is the playlist's current entry (a file was just
    // stored for it); true when it did. Emits lyricsReloaded.
    bool ReloadLyricsIfCurrent(const std::u16string& trackPath);

    // --- lyrics: the core's document (toolkit-free) and the settings that show it
    LyricsDocument& Lyrics();
    int SentenceMode() const;
    void SetSentenceMode(int mode);
    bool ShowBubble() const;
    int LyricsAlign() const;
    LyricsFont LyricsFontRecord() const;
    // Changes whenever the font record was made again (options applied, settings loaded).
    quint32 LyricsFontGeneration() const;

    // The display's power settings.
    int DispAutoOff() const;
    bool DispEnableBattery() const;
    bool AlwaysTurnOnBackLight() const;
    void SetAlwaysTurnOnBackLight(bool on);

    // --- the options sheet
    // OK: the values that differ between `opened` (as the sheet opened on them) and `edited` are
    // taken, the engine gets its part and the settings file is written at once; then
    // optionsApplied. False when the file could not be written.
    bool ApplyOptions(const MainSettings& opened, const MainSettings& edited);
    // The same taking every value of `edited`.
    bool ApplyOptions(const MainSettings& edited);
    // What the engine holds now.
    OutputOptions EngineOutputOptions();
    StreamingOptions EngineStreamingOptions();
    // The "Associations" page: the types offered, and the associations writing their backups
    // through the core's registry file.
    std::vector<OfferedType> OfferedFileTypes() const;
    Associations FileAssociations();
    // The decoder plug-ins in load order, and the settings dialog of plug-in `index`
    // (parentWindow: the native window it belongs to). False outside 0 .. count - 1.
    QStringList PluginNames() const;
    bool ConfigurePlugin(int index, quintptr parentWindow);

Q_SIGNALS:
    void stateChanged(int state, bool error);
    void levels(int left, int right);
    void streamTitleChanged();
    void lyricsReloaded();
    // The options sheet's values were taken: the window reads the skin again and re-applies the
    // peak meter.
    void optionsApplied();

    // Something a status readout may show changed: the state, the entry, the order settings, the
    // playlist. Sent once per burst, after the step that caused it has finished.
    void playbackChanged();
    // The engine accepted a seek (from any command or view); sent after the step that asked.
    void seeked();

protected:
    void customEvent(QEvent* event) override;

private:
    void TakeEvents();
    void SchedulePlaybackChanged();

    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace tl
