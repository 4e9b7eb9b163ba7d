#include "shell/window/PlayerBridge.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <atomic>

#include "platform/AudioDevice.h"
#include "platform/Text.h"
#include "playlist/PlaylistListenerFanout.h"
#include "shell/PlayerCore.h"

namespace tl {

namespace {

// The wake-up the engine's threads post; it carries nothing, the events wait in the core's queue.
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

WaveOutput::DeviceFactory FactoryFor(const std::string& choice) {
    if (choice.empty()) return {};
    AudioDeviceChoice parsed = ParseAudioDeviceChoice(choice);
    return [parsed] { return MakeAudioDevice(parsed); };
}

QString ToQ(const std::u16string& s) { return QString::fromStdU16String(DisplayText(s)); }

std::vector<std::u16string> ToPaths(const QStringList& paths) {
    std::vector<std::u16string> out;
    out.reserve(paths.size());
    for (const QString& p : paths) out.push_back(PathFromNative(QFile::encodeName(p).toStdString()));
    return out;
}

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

struct PlayerBridge::Impl : private PlaylistListener {
    explicit Impl(const std::string& audioChoice) : core(FactoryFor(audioChoice)) {
        fanout.Add(this);
        core.List().SetListener(&fanout);
    }
    ~Impl() override { core.List().SetListener(nullptr); }

    // A new entry opens: the stream title of the last one is gone.
    void OnEntryOpened(int32_t, bool) override { streamTitle.clear(); }

    // Set while a wake-up is on its way, so a burst of events posts one. Declared before the core:
    // the core's destructor stops the decode thread, which may still post on its way out.
    std::atomic<bool> wakePosted{false};
    std::atomic<uint64_t> wakesPosted{0};
    PlayerCore core;
    PlaylistListenerFanout fanout;
    std::u16string streamTitle;
    bool exited = false;
};

PlayerBridge::PlayerBridge(const std::string& audioChoice, QObject* parent)
    : QObject(parent), d_(std::make_unique<Impl>(audioChoice)) {
    // The wake-up reaches the Impl by its own pointer: d_ is already empty while the Impl dies.
    Impl* impl = d_.get();
    impl->core.SetEventWakeup([this, impl] {
        if (impl->wakePosted.exchange(true, std::memory_order_acq_rel)) return;
        auto* wake = new QEvent(kWakeEvent);
        // Publishes the event built on this thread; Qt's queue does the same behind a lock that
        // ThreadSanitizer cannot see into.
        impl->wakesPosted.fetch_add(1, std::memory_order_release);
        QCoreApplication::postEvent(this, wake);
    });
}

PlayerBridge::~PlayerBridge() {
    // The core stops the decode thread before anything it posts to goes; the wake-ups still
    // queued for this object die with it.
    d_.reset();
}

void PlayerBridge::customEvent(QEvent* event) {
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
            d_->core.HandleEvent(*e);
            Q_EMIT stateChanged(static_cast<int>(s->state), s->error);
        } else if (const auto* l = std::get_if<Levels>(&*e)) {
            Q_EMIT levels(l->left, l->right);
        } else if (auto* t = std::get_if<tl::StreamTitle>(&*e)) {
            d_->streamTitle = std::move(t->title);
            Q_EMIT streamTitleChanged();
        }
    }
}

void PlayerBridge::LoadSettings() { d_->core.LoadSettings(); }

void PlayerBridge::Start(const QStringList& paths) { d_->core.Start(ToPaths(paths)); }
void PlayerBridge::Start(const std::vector<std::u16string>& paths) { d_->core.Start(paths); }

void PlayerBridge::HandOff(const QStringList& paths) {
    if (paths.isEmpty()) return;
    d_->core.List().HandOff(ToPaths(paths));
}

void PlayerBridge::Exit() {
    // The window keeps the user's list whatever it was started with.
    PlayerCore::ExitOptions options;
    options.keepDefaultPlaylist = false;
    options.saveOnlyWhenChanged = false;
    d_->core.Exit(options);
    d_->exited = true;
}

bool PlayerBridge::Exited() const { return d_->exited; }

bool PlayerBridge::ExecuteCommand(int id, int selectedRow) {
    if (id < 0 || id > 0xFFFF) return false;
    return d_->core.ExecuteCommand(static_cast<uint16_t>(id), selectedRow);
}

int PlayerBridge::State() const { return static_cast<int>(d_->core.State()); }
qint64 PlayerBridge::PositionMs() { return d_->core.Position(); }
qint64 PlayerBridge::DurationMs() { return d_->core.Duration(); }

bool PlayerBridge::Seek(qint64 ms) { return d_->core.Seek(ms); }

PlayerBridge::Format PlayerBridge::EngineFormat() { return ToFormat(d_->core.FormatInfo()); }

PlayerBridge::Format PlayerBridge::CurrentFormat() const {
    const Playlist& list = d_->core.List();
    const PlaylistEntry* e = list.Entry(list.CurrentIndex());
    return e ? ToFormat(e->format) : Format{};
}

int PlayerBridge::CurrentIndex() const { return d_->core.List().CurrentIndex(); }
int PlayerBridge::Count() const { return d_->core.List().Count(); }

QString PlayerBridge::EntryText(int index) {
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

quint32 PlayerBridge::Volume() { return d_->core.Volume(); }
void PlayerBridge::SetVolume(quint32 volume) { d_->core.SetVolume(volume); }

Playlist& PlayerBridge::List() { return d_->core.List(); }
PlaylistListenerFanout& PlayerBridge::Listeners() { return d_->fanout; }

int PlayerBridge::UiScale() const { return d_->core.Settings().uiScale; }
int PlayerBridge::ShowMode() const { return d_->core.Settings().showMode; }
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

bool PlayerBridge::TimeReverse() const { return d_->core.Settings().timeReverse != 0; }
void PlayerBridge::SetTimeReverse(bool on) { d_->core.Settings().timeReverse = on ? 1 : 0; }
bool PlayerBridge::DrawPeek() const { return d_->core.Settings().drawPeek != 0; }
void PlayerBridge::SetDrawPeek(bool on) { d_->core.SetDrawPeek(on); }
bool PlayerBridge::ScrollTitle() const { return d_->core.Settings().scrollTitle != 0; }
int PlayerBridge::Repeat() const { return d_->core.Settings().repeat; }
bool PlayerBridge::Shuffle() const { return d_->core.Settings().shuffle != 0; }

}  // namespace tl
