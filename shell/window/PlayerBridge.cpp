/*
 * Joins the player core to the Qt side. Calls go down to PlayerCore, mostly as plain forwards with
 * strings converted on the way, and events come back as Qt signals. Engine threads do no more than
 * post a wake-up, after which TakeEvents() empties the core's queue on this object's thread.
 * Playlist callbacks and seeks are gathered so that a burst ends in one queued signal. Impl holds
 * the core, the listener fan-out and the pending flags, and the order of its members decides what
 * is still alive while the core shuts down.
 */
#include "shell/window/PlayerBridge.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <atomic>

#include "platform/AudioDevice.h"
#include "platform/Text.h"
#include "playlist/CaseFold.h"
#include "playlist/PlaylistListenerFanout.h"
#include "settings/UrlHistory.h"
#include "shell/PlayerCore.h"
#include "shell/TrackMetadata.h"

namespace tl {

namespace {

// The wake-up the engine's threads post; it carries nothing, the events wait in the core's queue.
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// An empty choice gives an empty factory, which leaves the device to WaveOutput. Otherwise the
// choice is parsed once and copied into the closure, so the factory does not depend on the
// caller's string.
WaveOutput::DeviceFactory FactoryFor(const std::string& choice) {
    if (choice.empty()) return {};
    AudioDeviceChoice parsed = ParseAudioDeviceChoice(choice);
    return [parsed] { return MakeAudioDevice(parsed); };
}

// The text passes through DisplayText, so the result is for showing. A path that must open a file
// again goes through the native conversions instead, as in ToPaths and CurrentTrack.
QString ToQ(const std::u16string& s) { return QString::fromStdU16String(DisplayText(s)); }

// Goes by way of the file system's own bytes: encodeName, then PathFromNative. CurrentTrack makes
// the way back with PathToNative and decodeName; the two must stay each other's inverse.
std::vector<std::u16string> ToPaths(const QStringList& paths) {
    std::vector<std::u16string> out;
    out.reserve(paths.size());
    for (const QString& p : paths) out.push_back(PathFromNative(QFile::encodeName(p).toStdString()));
    return out;
}

// Copied field by field, so a field added to Format stays at its default until it is added here
// too.
PlayerBridge::Format ToFormat(const TrackFormatInfo& f) {
    PlayerBridge::Format out;
    out.version = f.version;
    out.layer = f.layer;
    out.channels = f.channels;
    out.sampleRate = f.sampleRate;
    out.kbps = f.kbps;
    out.durationMs = f.durationMs;
    return out;
}

}  // namespace

// Listens to the playlist itself, to keep the stream title and the serial current and to turn row
// and track changes into playbackChanged.
struct PlayerBridge::Impl : private PlaylistListener {
    explicit Impl(const std::string& audioChoice) : core(FactoryFor(audioChoice)) {
        fanout.Add(this);
        // The list is given the fan-out as its listener, not this object, so others can join
        // through Listeners() without displacing it.
        core.List().SetListener(&fanout);
    }
    // The fan-out is declared after the core and so is destroyed first. Unless it is detached
    // here, a list callback during the core's destruction would reach a dead object.
    ~Impl() override { core.List().SetListener(nullptr); }

    // A new entry opens: the stream title of the last one is gone.
    void OnEntryOpened(int32_t, bool) override {
        streamTitle.clear();
        // Counts failed openings too, since the result flag is ignored. The same file opened twice
        // gets two serials, which tells the openings apart.
        ++openSerial;
        Changed();
    }
    void OnRefresh() override { Changed(); }
    void OnCurrentChanged(int32_t) override { Changed(); }
    void OnRowsCleared() override { Changed(); }
    void OnRowRemoved(int32_t) override { Changed(); }
    void OnRowAdded(int32_t) override { Changed(); }
    // The callback is empty until the bridge's constructor has set it; changes before that are
    // dropped.
    void Changed() {
        if (changed) changed();
    }

    // Set while a wake-up is on its way, so a burst of events posts one. Declared before the core:
    // the core's destructor stops the decode thread, which may still post on its way out.
    std::atomic<bool> wakePosted{false};
    // The number itself is never used. The counter exists for the release in the wake-up and the
    // matching acquire in customEvent().
    std::atomic<uint64_t> wakesPosted{0};
    PlayerCore core;
    PlaylistListenerFanout fanout;
    std::u16string streamTitle;
    bool exited = false;
    quint64 openSerial = 0;
    std::function<void()> changed;
    // True from the first change until its queued playbackChanged is delivered; changes in between
    // share that signal.
    bool changePending = false;
    bool seekPending = false;
};

PlayerBridge::PlayerBridge(const std::string& audioChoice, QObject* parent)
    : QObject(parent), d_(std::make_unique<Impl>(audioChoice)) {
    // The wake-up reaches the Impl by its own pointer: d_ is already empty while the Impl dies.
    Impl* impl = d_.get();
    // Runs on whichever thread queues an engine event, so it touches only atomics and postEvent,
    // which is thread-safe.
    impl->core.SetEventWakeup([this, impl] {
        // If the flag was already set, a wake-up is under way and its drain will take this event
        // as well.
        if (impl->wakePosted.exchange(true, std::memory_order_acq_rel)) return;
        auto* wake = new QEvent(kWakeEvent);
        // Publishes the event built on this thread; Qt's queue does the same behind a lock that
        // ThreadSanitizer cannot see into.
        impl->wakesPosted.fetch_add(1, std::memory_order_release);
        // Qt's queue owns the event from here and deletes it after delivery.
        QCoreApplication::postEvent(this, wake);
    });
    impl->changed = [this] { SchedulePlaybackChanged(); };
    // Several seeks before the event loop runs again end in one seeked(). Slots then read the
    // position themselves, so they see the latest one.
    impl->core.SetSeekObserver([this, impl] {
        if (impl->seekPending) return;
        impl->seekPending = true;
        QMetaObject::invokeMethod(this, [this] {
            // Cleared before the signal, so a slot that seeks again gets a new notification
            // instead of being swallowed.
            d_->seekPending = false;
            Q_EMIT seeked();
        }, Qt::QueuedConnection);
    });
}

// Gathers changes until the event loop next runs: a hundred rows added in one go give one
// playbackChanged. Slots therefore run after the whole operation, never in the middle of a list
// change.
void PlayerBridge::SchedulePlaybackChanged() {
    if (d_->changePending) return;
    d_->changePending = true;
    QMetaObject::invokeMethod(this, [this] {
        d_->changePending = false;
        Q_EMIT playbackChanged();
    }, Qt::QueuedConnection);
}

PlayerBridge::~PlayerBridge() {
    // The core stops the decode thread before anything it posts to goes; the wake-ups still
    // queued for this object die with it.
    d_.reset();
}

// Delivered on the thread this object lives in, which is what moves the engine's events off the
// engine's threads.
void PlayerBridge::customEvent(QEvent* event) {
    // Only the ordering matters, so the value is dropped. It pairs with the release in the wake-up
    // and must come before the event is looked at.
    d_->wakesPosted.load(std::memory_order_acquire);
    if (event->type() != kWakeEvent) return QObject::customEvent(event);
    TakeEvents();
}

void PlayerBridge::TakeEvents() {
    // Cleared before the queue is read: an event queued from here on posts a new wake-up.
    d_->wakePosted.store(false, std::memory_order_release);
    // The core's queue is bounded by what the engine posts between two wake-ups; a handler may
    // stop the engine, which drops the state events still waiting.
    while (std::optional<EngineEvent> e = d_->core.TakeEvent(std::chrono::milliseconds(0))) {
        if (const auto* s = std::get_if<StateChanged>(&*e)) {
            // The core reacts before the signal goes out, so slots see the player as it is after
            // that reaction.
            d_->core.HandleEvent(*e);
            Q_EMIT stateChanged(static_cast<int>(s->state), s->error);
            SchedulePlaybackChanged();
        } else if (const auto* l = std::get_if<Levels>(&*e)) {
            // Levels schedule no playbackChanged: they change nothing it reports, and each meter
            // reading would otherwise set off a refresh.
            Q_EMIT levels(l->left, l->right);
        } else if (auto* t = std::get_if<tl::StreamTitle>(&*e)) {
            // Kept here because the playlist entry does not hold it; OnEntryOpened() clears it
            // when the next entry opens.
            d_->streamTitle = std::move(t->title);
            Q_EMIT streamTitleChanged();
            SchedulePlaybackChanged();
        }
    }
}

void PlayerBridge::LoadSettings() { d_->core.LoadSettings(); }

void PlayerBridge::Start(const QStringList& paths) { d_->core.Start(ToPaths(paths)); }
void PlayerBridge::Start(const std::vector<std::u16string>& paths) { d_->core.Start(paths); }

void PlayerBridge::HandOff(const QStringList& paths) {
    // Without paths the list is left alone, so a bare second start does not replace what is
    // playing.
    if (paths.isEmpty()) return;
    d_->core.List().HandOff(ToPaths(paths));
}

void PlayerBridge::Exit() {
    // The window keeps the user's list whatever it was started with.
    PlayerCore::ExitOptions options;
    options.keepDefaultPlaylist = false;
    options.saveOnlyWhenChanged = false;
    d_->core.Exit(options);
    // Set after the core's exit steps return, so Exited() stays false while they run.
    d_->exited = true;
}

bool PlayerBridge::Exited() const { return d_->exited; }

bool PlayerBridge::ExecuteCommand(int id, int selectedRow) {
    // Command ids are 16 bits wide. Without the check the cast would wrap, and 65537 would run
    // command 1.
    if (id < 0 || id > 0xFFFF) return false;
    return d_->core.ExecuteCommand(static_cast<uint16_t>(id), selectedRow);
}

// The numbers are relied on outside: MprisService reads 1 as playing, 2 as paused and 3 as
// preparing.
int PlayerBridge::State() const { return static_cast<int>(d_->core.State()); }
qint64 PlayerBridge::PositionMs() { return d_->core.Position(); }
qint64 PlayerBridge::DurationMs() { return d_->core.Duration(); }

bool PlayerBridge::Seek(qint64 ms) { return d_->core.Seek(ms); }

// What the engine reports at the moment; CurrentFormat() instead gives what the playlist stored
// with the current entry.
PlayerBridge::Format PlayerBridge::EngineFormat() { return ToFormat(d_->core.FormatInfo()); }

PlayerBridge::Format PlayerBridge::CurrentFormat() const {
    const Playlist& list = d_->core.List();
    // The entry is null when no row is current, so each such lookup is tested before use.
    const PlaylistEntry* e = list.Entry(list.CurrentIndex());
    return e ? ToFormat(e->format) : Format{};
}

int PlayerBridge::CurrentIndex() const { return d_->core.List().CurrentIndex(); }
int PlayerBridge::Count() const { return d_->core.List().Count(); }

QString PlayerBridge::EntryText(int index) {
    // Guards the list against a row that is gone or was never chosen, such as -1; the caller gets
    // an empty text.
    if (index < 0 || index >= d_->core.List().Count()) return {};
    return ToQ(d_->core.List().EntryText(index));
}

QString PlayerBridge::CurrentText() { return EntryText(CurrentIndex()); }

bool PlayerBridge::CurrentIsUrl() const {
    const Playlist& list = d_->core.List();
    const PlaylistEntry* e = list.Entry(list.CurrentIndex());
    return e && Playlist::IsUrl(e->path);
}

QString PlayerBridge::StreamTitle() const { return ToQ(d_->streamTitle); }
int PlayerBridge::StreamPhase() const { return d_->core.StreamPhase(); }
int PlayerBridge::StreamBufferPercent() const { return d_->core.StreamBufferPercent(); }
bool PlayerBridge::Running() const { return d_->core.Running(); }

// Puts one description together from the entry, its row text, the stream title and the engine's
// duration. Nothing is kept between calls, so a caller that needs to notice changes must compare
// results, as MprisService does.
std::optional<PlayerBridge::TrackInfo> PlayerBridge::CurrentTrack() {
    Playlist& list = d_->core.List();
    const int index = list.CurrentIndex();
    const PlaylistEntry* e = list.Entry(index);
    if (!e) return std::nullopt;
    const TrackMetadata m = DescribeTrack(*e, DisplayText(list.EntryText(index)), d_->streamTitle,
                                          d_->core.Duration());
    TrackInfo out;
    out.title = ToQ(m.title);
    out.artist = ToQ(m.artist);
    out.album = ToQ(m.album);
    // A stream's address is only converted as text, while a file's path goes back through its
    // native bytes so that it still names the same file.
    out.location = m.isUrl ? ToQ(m.location) : QFile::decodeName(QByteArray::fromStdString(PathToNative(m.location)));
    out.isUrl = m.isUrl;
    out.lengthMs = m.lengthMs;
    // No value means no lyrics, and hasLyrics then keeps its default.
    if (std::optional<std::u16string> lyrics = LyricsAsText(d_->core.Lyrics())) {
        out.hasLyrics = true;
        out.lyrics = ToQ(*lyrics);
    }
    // MprisService builds its track id from this serial, so it must belong to the same opening as
    // the rest.
    out.openSerial = d_->openSerial;
    return out;
}

quint64 PlayerBridge::LyricsGeneration() const { return d_->core.Lyrics().Generation(); }

// Adds a location to the list and plays it. False means it is not playable, its playlist file
// added nothing, or PlayEntry() refused the row.
bool PlayerBridge::PlayLocation(const QString& pathOrUrl) {
    Playlist& list = d_->core.List();
    const bool url = pathOrUrl.startsWith(QLatin1String("http://")) || pathOrUrl.startsWith(QLatin1String("https://"));
    const std::u16string path = url ? pathOrUrl.toStdU16String() : ToPaths({pathOrUrl}).front();
    if (!Playlist::IsPlayableLocation(path)) return false;
    // New rows go to the end, so the old count is the index of the first one: with 5 rows listed,
    // the addition is row 5.
    const int before = list.Count();
    if (Playlist::IsPlaylistFile(path)) {
        list.LoadPlaylist(path);
        // A playlist file that brought no rows would leave this index past the end, hence the
        // comparison first.
        return list.Count() > before && list.PlayEntry(before);
    }
    // A refusal is taken to mean a duplicate, which the search below then looks for.
    if (list.AddEntry(path)) return list.PlayEntry(before);
    // Already listed (the playlist compares paths without case): that entry plays.
    const std::u16string folded = FoldCase(path);
    for (int i = 0; i < list.Count(); ++i)
        if (FoldCase(list.Entry(i)->path) == folded) return list.PlayEntry(i);
    // Reached when the entry was refused although no listed path matches it.
    return false;
}

// Several file types can share one MIME type; each is listed once, in the order of the core's
// types, and types without one are skipped.
QStringList PlayerBridge::MimeTypes() const {
    QStringList out;
    for (const AudioType& t : d_->core.AudioTypes()) {
        const QString mime = QString::fromStdString(t.mimeType);
        if (!mime.isEmpty() && !out.contains(mime)) out << mime;
    }
    return out;
}

quint32 PlayerBridge::Volume() { return d_->core.Volume(); }
void PlayerBridge::SetVolume(quint32 volume) { d_->core.SetVolume(volume); }

// Hands out the list itself. Changes made through it still come back through the fan-out, so
// playbackChanged follows them too.
Playlist& PlayerBridge::List() { return d_->core.List(); }
PlaylistListenerFanout& PlayerBridge::Listeners() { return d_->fanout; }

int PlayerBridge::UiScale() const { return d_->core.Settings().uiScale; }
int PlayerBridge::ShowMode() const { return d_->core.Settings().showMode; }
// Writes to the live settings record and emits nothing; the caller has to update whatever depends
// on the mode.
void PlayerBridge::SetShowMode(int mode) { d_->core.Settings().showMode = mode; }
QString PlayerBridge::SkinFile() const { return QString::fromStdU16String(d_->core.Settings().skinFile); }
bool PlayerBridge::TrayIcon() const { return d_->core.Settings().trayIcon != 0; }

QPoint PlayerBridge::WindowPosition() const {
    const MainSettings& s = d_->core.Settings();
    return {s.windowLeft, s.windowTop};
}

void PlayerBridge::SetWindowPosition(QPoint at) {
    d_->core.Settings().windowLeft = at.x();
    d_->core.Settings().windowTop = at.y();
}

// Switches are stored as integers: any value but 0 reads as on, and the setters write 1 or 0.
bool PlayerBridge::TimeReverse() const { return d_->core.Settings().timeReverse != 0; }
void PlayerBridge::SetTimeReverse(bool on) { d_->core.Settings().timeReverse = on ? 1 : 0; }
bool PlayerBridge::DrawPeek() const { return d_->core.Settings().drawPeek != 0; }
// Goes through the core, unlike the plain switches around it, so do not shorten it to a write of
// the setting.
void PlayerBridge::SetDrawPeek(bool on) { d_->core.SetDrawPeek(on); }
bool PlayerBridge::ScrollTitle() const { return d_->core.Settings().scrollTitle != 0; }
int PlayerBridge::Repeat() const { return d_->core.Settings().repeat; }
bool PlayerBridge::Shuffle() const { return d_->core.Settings().shuffle != 0; }
MainSettings& PlayerBridge::Settings() { return d_->core.Settings(); }
bool PlayerBridge::LyricsLoaded() const { return d_->core.Lyrics().Loaded(); }

int PlayerBridge::MarkA() const { return d_->core.Marks().MarkA(); }
int PlayerBridge::MarkB() const { return d_->core.Marks().MarkB(); }
bool PlayerBridge::ClearMarks() { return d_->core.Marks().Clear(); }
bool PlayerBridge::CheckRepeat() { return d_->core.Marks().Check(d_->core.Settings().showMode); }

void PlayerBridge::ArmSleepTimer(bool armed, quint32 now) { d_->core.ArmSleepTimer(armed, now); }
bool PlayerBridge::SleepTimerArmed() const { return d_->core.SleepTimerArmed(); }
bool PlayerBridge::SleepTick(quint32 now) { return d_->core.SleepTick(now); }

PlayerBridge::Buffers PlayerBridge::BufferInfo() {
    uint32_t audioTotal = 0, audioUsed = 0, streamTotal = 0, streamUsed = 0;
    d_->core.GetBufferInfo(audioTotal, audioUsed, streamTotal, streamUsed);
    // The core fills audio before stream and total before used, while Buffers takes stream first
    // and used before total. All four have the same type, so a swapped pair would compile
    // unnoticed.
    return {streamUsed, streamTotal, audioUsed, audioTotal};
}

QStringList PlayerBridge::UrlHistory() const {
    QStringList out;
    for (const std::u16string& u : ReadUrlHistory(d_->core.Registry().Data())) out << QString::fromStdU16String(u);
    return out;
}

QString PlayerBridge::AcceptTypedUrl(const QString& typed) {
    const auto url = d_->core.AcceptTypedUrl(typed.toStdU16String());
    // A refused address comes back as a null string, so callers test for empty.
    return url ? QString::fromStdU16String(*url) : QString();
}

std::vector<std::u16string> PlayerBridge::AudioExtensions() const {
    std::vector<std::u16string> out;
    for (const AudioType& t : d_->core.AudioTypes()) out.push_back(t.extension);
    return out;
}

EffectState PlayerBridge::Effects() { return d_->core.Effects(); }
void PlayerBridge::SetEqualizer(const EqualizerSettings& eq) { d_->core.SetEqualizer(eq); }
void PlayerBridge::SetEffect(int kind, const EffectParams& params) { d_->core.SetEffect(kind, params); }
void PlayerBridge::SetBassBoost(int level) { d_->core.SetBassBoost(level); }
bool PlayerBridge::ReadPreset(const std::u16string& path) { return d_->core.ReadPreset(path); }
bool PlayerBridge::WritePreset(const std::u16string& path, const PresetGroups& groups) {
    return d_->core.WritePreset(path, groups);
}


// Loads the lyrics again after the file for a track may have changed. It does so only when that
// track is still the current one, because the document holds the current track's lyrics. The paths
// must match exactly, including case.
bool PlayerBridge::ReloadLyricsIfCurrent(const std::u16string& trackPath) {
    const Playlist& list = d_->core.List();
    const PlaylistEntry* e = list.Entry(list.CurrentIndex());
    if (!e || e->path != trackPath) return false;
    // The same lyrics port the playlist loads through, with the settings as they are now.
    DocumentLyrics(d_->core.Lyrics(), d_->core.Settings()).LoadForTrack(e->path);
    // Sent whatever the load found, so views also drop lyrics that are gone. The true result says
    // that the track was current, not that it has lyrics.
    Q_EMIT lyricsReloaded();
    return true;
}

LyricsDocument& PlayerBridge::Lyrics() { return d_->core.Lyrics(); }
int PlayerBridge::SentenceMode() const { return d_->core.Settings().sentenceMode; }
void PlayerBridge::SetSentenceMode(int mode) { d_->core.Settings().sentenceMode = mode; }
bool PlayerBridge::ShowBubble() const { return d_->core.Settings().showBubble != 0; }
int PlayerBridge::LyricsAlign() const { return d_->core.Settings().lyricsAlign; }
LyricsFont PlayerBridge::LyricsFontRecord() const { return d_->core.Settings().lyricsFont; }
quint32 PlayerBridge::LyricsFontGeneration() const { return d_->core.Settings().LyricsFontGeneration(); }

int PlayerBridge::DispAutoOff() const { return d_->core.Settings().dispAutoOff; }
bool PlayerBridge::DispEnableBattery() const { return d_->core.Settings().dispEnableBattery != 0; }
bool PlayerBridge::AlwaysTurnOnBackLight() const { return d_->core.Settings().alwaysTurnOnBackLight != 0; }
void PlayerBridge::SetAlwaysTurnOnBackLight(bool on) { d_->core.Settings().alwaysTurnOnBackLight = on ? 1 : 0; }

// --- the options sheet

bool PlayerBridge::ApplyOptions(const MainSettings& opened, const MainSettings& edited) {
    const bool saved = d_->core.ApplyOptions(opened, edited);
    // Sent even when saving failed; the result is kept first and tells the caller whether the
    // settings were stored.
    Q_EMIT optionsApplied();
    return saved;
}

bool PlayerBridge::ApplyOptions(const MainSettings& edited) {
    const bool saved = d_->core.ApplyOptions(edited);
    Q_EMIT optionsApplied();
    return saved;
}

OutputOptions PlayerBridge::EngineOutputOptions() { return d_->core.EngineOutputOptions(); }
StreamingOptions PlayerBridge::EngineStreamingOptions() { return d_->core.EngineStreamingOptions(); }
std::vector<OfferedType> PlayerBridge::OfferedFileTypes() const { return d_->core.OfferedFileTypes(); }
Associations PlayerBridge::FileAssociations() { return d_->core.FileAssociations(); }

QStringList PlayerBridge::PluginNames() const {
    QStringList out;
    for (const std::u16string& name : d_->core.PluginNames()) out << ToQ(name);
    return out;
}

bool PlayerBridge::ConfigurePlugin(int index, quintptr parentWindow) {
    // The window handle travels as an integer as wide as a pointer, so turning it back here loses
    // nothing.
    return d_->core.ConfigurePlugin(index, reinterpret_cast<void*>(parentWindow));
}

}  // namespace tl
