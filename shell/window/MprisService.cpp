/*
 * Publishes the player on the session bus and tells it what changed. The bridge's signals and a
 * one-second poll lead to Refresh(), which rebuilds the cached metadata, takes a snapshot,
 * compares it with the previous one and sends the differences in a single PropertiesChanged. The
 * adaptors answer from the same cache, so a metadata read agrees with the last rebuild. All this
 * also runs without a bus; only the sending is left out.
 */
#include "shell/window/MprisService.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "playlist/PlaylistPorts.h"
#include "shell/window/MprisAdaptors.h"

namespace tl {

namespace {

// Also the longest a volume change made inside the player normally waits before the bus hears of
// it.
constexpr int kPollMs = 1000;
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kTrackPrefix = QStringLiteral("/org/mpris/MediaPlayer2/tunelume/track/");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

}  // namespace

MprisService::MprisService(PlayerBridge& bridge, Hooks hooks, QDBusConnection connection, QObject* parent)
    : QObject(parent), bridge_(bridge), hooks_(std::move(hooks)), connection_(std::move(connection)) {
    // Both adaptors belong to this object as children, which is how ExportAdaptors finds them at
    // registration below.
    new MprisRootAdaptor(this);
    player_ = new MprisPlayerAdaptor(this);
    // Rebuilding comes before Take(), which copies the cached metadata and seekable flag. The
    // result is the baseline: the first Refresh() sends only what differs from it.
    RebuildMetadata();
    last_ = Take();

    connect(&bridge_, &PlayerBridge::playbackChanged, this, &MprisService::Refresh);
    connect(&bridge_, &PlayerBridge::streamTitleChanged, this, &MprisService::Refresh);
    connect(&bridge_, &PlayerBridge::seeked, this, &MprisService::OnSeeked);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &MprisService::OnPoll);
    poll_.start();

    // From here on only the bus is concerned. An early return leaves serviceName_ empty, so
    // Registered() is false and nothing is sent.
    if (!connection_.isConnected()) return;
    // The object is registered before the name, so a client that reacts to the name appearing
    // already finds something to talk to.
    objectRegistered_ = connection_.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportAdaptors);
    if (!objectRegistered_) return;
    const QString plain = QString::fromLatin1(kServiceName);
    // The first name the bus grants is kept. With the plain one taken, process 4711 asks for
    // org.mpris.MediaPlayer2.tunelume.instance4711.
    for (const QString& name : {plain, plain + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid())}) {
        if (connection_.registerService(name)) {
            serviceName_ = name;
            break;
        }
    }
}

MprisService::~MprisService() {
    // Undone in reverse order, and only what was really obtained.
    if (!serviceName_.isEmpty()) connection_.unregisterService(serviceName_);
    if (objectRegistered_) connection_.unregisterObject(QString::fromLatin1(kObjectPath));
}

QString MprisService::PlaybackStatus() const {
    switch (bridge_.State()) {
    case 1: return QStringLiteral("Playing");
    case 2: return QStringLiteral("Paused");
    // Preparing is the way to playing: a widget should show the pause button already.
    case 3: return QStringLiteral("Playing");
    default: return QStringLiteral("Stopped");
    }
}

QString MprisService::LoopStatus() const {
    switch (bridge_.Repeat()) {
    case kRepeatAll: return QStringLiteral("Playlist");
    case kRepeatOne: return QStringLiteral("Track");
    default: return QStringLiteral("None");
    }
}

// The louder channel: a balance set in the player survives a change of volume from the desktop.
double MprisService::Volume() const {
    // The left channel is in the low 16 bits and the right in the high 16: 0x4000FFFF is full left
    // and quarter right, and reads as 1.0.
    const quint32 v = bridge_.Volume();
    return std::max(v & 0xFFFF, v >> 16) / 65535.0;
}

// Scales both channels by one factor so that the louder reaches the target. Left 40000 and right
// 20000 at 0.5 become 32768 and 16384. With both at zero there is no ratio to keep, so both get
// the target. A NaN would slip through the clamp, hence the check first.
void MprisService::SetVolume(double volume) {
    if (!std::isfinite(volume)) return;
    const double target = std::clamp(volume, 0.0, 1.0) * 65535.0;
    const quint32 v = bridge_.Volume();
    const double left = v & 0xFFFF, right = v >> 16, louder = std::max(left, right);
    auto scaled = [&](double c) {
        const double out = louder > 0 ? c * target / louder : target;
        return static_cast<quint32>(std::lround(std::clamp(out, 0.0, 65535.0)));
    };
    bridge_.SetVolume(scaled(left) | (scaled(right) << 16));
    // The volume has no event, so without this the bus would wait for the next poll.
    Refresh();
}

QDBusObjectPath MprisService::TrackId() const {
    // The serial grows with each opening, so the same file played again gets a new id.
    return QDBusObjectPath(hasTrack_ ? kTrackPrefix + QString::number(openSerial_) : kNoTrack);
}

void MprisService::FailCall(const QString& name, const QString& text) {
    // Called directly from C++ there is no bus message to answer, and the error is dropped.
    if (calledFromDBus()) sendErrorReply(name, text);
}

void MprisService::RebuildMetadata() {
    const std::optional<PlayerBridge::TrackInfo> t = bridge_.CurrentTrack();
    // Noted together with the lyrics just read, so OnPoll() can tell when they are replaced later.
    lyricsGeneration_ = bridge_.LyricsGeneration();
    // Set before TrackId() is used below, since that chooses between the serial and the "no track"
    // path by this flag.
    hasTrack_ = t.has_value();
    QVariantMap m;
    if (!t) {
        seekable_ = false;
        lengthMs_ = 0;
        m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId()));
        metadata_ = m;
        return;
    }
    // Must also precede TrackId(), or the metadata would carry the previous track's id.
    openSerial_ = t->openSerial;
    lengthMs_ = t->lengthMs;
    // A stream is never seekable here, nor is a file whose length is still unknown.
    seekable_ = !t->isUrl && t->lengthMs > 0;
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId()));
    if (t->lengthMs > 0) m.insert(QStringLiteral("mpris:length"), qlonglong(t->lengthMs) * 1000);
    if (!t->title.isEmpty()) m.insert(QStringLiteral("xesam:title"), t->title);
    // The protocol defines the artist as a list, so the single name is wrapped in one.
    if (!t->artist.isEmpty()) m.insert(QStringLiteral("xesam:artist"), QStringList{t->artist});
    if (!t->album.isEmpty()) m.insert(QStringLiteral("xesam:album"), t->album);
    const QString url = t->isUrl ? t->location : QUrl::fromLocalFile(t->location).toString(QUrl::FullyEncoded);
    m.insert(QStringLiteral("xesam:url"), url);
    if (t->hasLyrics) m.insert(QStringLiteral("xesam:asText"), t->lyrics);
    metadata_ = m;
}

// Copies the cached metadata without renewing it; call RebuildMetadata() first when fresh values
// are needed.
MprisService::Snapshot MprisService::Take() {
    Snapshot s;
    s.status = PlaybackStatus();
    s.loop = LoopStatus();
    s.shuffle = bridge_.Shuffle();
    s.volume = Volume();
    s.metadata = metadata_;
    const bool any = bridge_.Count() > 0;
    s.canGoNext = any;
    s.canGoPrevious = any;
    s.canPlay = any;
    s.canPause = any;
    s.canSeek = seekable_;
    return s;
}

void MprisService::Refresh() {
    RebuildMetadata();
    const Snapshot now = Take();
    QVariantMap changed;
    if (now.status != last_.status) changed.insert(QStringLiteral("PlaybackStatus"), now.status);
    if (now.loop != last_.loop) changed.insert(QStringLiteral("LoopStatus"), now.loop);
    if (now.shuffle != last_.shuffle) changed.insert(QStringLiteral("Shuffle"), now.shuffle);
    // Exact comparison works for these doubles: equal channel values go through the same division
    // and give the same result.
    if (now.volume != last_.volume) changed.insert(QStringLiteral("Volume"), now.volume);
    if (now.metadata != last_.metadata) changed.insert(QStringLiteral("Metadata"), now.metadata);
    if (now.canGoNext != last_.canGoNext) changed.insert(QStringLiteral("CanGoNext"), now.canGoNext);
    if (now.canGoPrevious != last_.canGoPrevious) changed.insert(QStringLiteral("CanGoPrevious"), now.canGoPrevious);
    if (now.canPlay != last_.canPlay) changed.insert(QStringLiteral("CanPlay"), now.canPlay);
    if (now.canPause != last_.canPause) changed.insert(QStringLiteral("CanPause"), now.canPause);
    if (now.canSeek != last_.canSeek) changed.insert(QStringLiteral("CanSeek"), now.canSeek);
    // Stored before the registration check, so changes made while off the bus are not saved up for
    // later.
    last_ = now;
    if (changed.isEmpty() || !Registered()) return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument lists properties changed without a value; it is empty because each change
    // carries its new value.
    signal << kPlayerInterface << changed << QStringList();
    connection_.send(signal);
}

void MprisService::OnSeeked() {
    // A seek may land at the start of the next track or the duration may only now be known.
    Refresh();
    // Sent after Refresh(), so clients get a changed track or length before the position that
    // belongs to it.
    if (Registered()) Q_EMIT player_->Seeked(qlonglong(bridge_.PositionMs()) * 1000);
}

void MprisService::OnPoll() {
    // Compares just the two things that change without a bridge signal, so an idle poll costs no
    // metadata rebuild.
    if (bridge_.LyricsGeneration() != lyricsGeneration_ || Volume() != last_.volume) Refresh();
}

}  // namespace tl
