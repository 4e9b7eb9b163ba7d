/*
 * Answers the bus's property reads and method calls from the MprisService and sends commands to
 * its PlayerBridge. Length, track id and seekability are the values the service cached at its last
 * metadata rebuild, while state, position and row count are read live from the bridge. The
 * play/pause and shuffle commands are toggles, so a call that asks for a fixed outcome first
 * compares the player's present state.
 */
#include "shell/window/MprisAdaptors.h"

#include <QUrl>
#include <algorithm>

#include "playlist/Playlist.h"
#include "shell/window/MprisService.h"

namespace tl {

// --- org.mpris.MediaPlayer2

MprisRootAdaptor::MprisRootAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRootAdaptor::identity() const { return QStringLiteral("Tunelume"); }
// The menu entry the player installs (resources/cadenzo.desktop).
QString MprisRootAdaptor::desktopEntry() const { return QStringLiteral("cadenzo"); }

QStringList MprisRootAdaptor::supportedUriSchemes() const {
    return {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")};
}

QStringList MprisRootAdaptor::supportedMimeTypes() const { return service_->Bridge().MimeTypes(); }

void MprisRootAdaptor::Raise() {
    // An empty hook turns the call into a no-op; invoking an empty std::function would throw.
    if (service_->Callbacks().raise) service_->Callbacks().raise();
}

void MprisRootAdaptor::Quit() {
    if (service_->Callbacks().quit) service_->Callbacks().quit();
}

// --- org.mpris.MediaPlayer2.Player

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayerAdaptor::playbackStatus() const { return service_->PlaybackStatus(); }
QString MprisPlayerAdaptor::loopStatus() const { return service_->LoopStatus(); }

// A word other than the three known ones leaves the repeat mode as it is, and the caller gets no
// error.
void MprisPlayerAdaptor::setLoopStatus(const QString& status) {
    int id = 0;
    if (status == QLatin1String("None")) id = kCmdRepeatNone;
    else if (status == QLatin1String("Playlist")) id = kCmdRepeatAll;
    else if (status == QLatin1String("Track")) id = kCmdRepeatOne;
    else return;
    service_->Bridge().ExecuteCommand(id);
}

bool MprisPlayerAdaptor::shuffle() const { return service_->Bridge().Shuffle(); }

void MprisPlayerAdaptor::setShuffle(bool on) {
    // The command flips the mode: sent while shuffle is already on, a request for "on" would
    // switch it off.
    if (service_->Bridge().Shuffle() != on) service_->Bridge().ExecuteCommand(kCmdShuffle);
}

QVariantMap MprisPlayerAdaptor::metadata() const { return service_->Metadata(); }
double MprisPlayerAdaptor::volume() const { return service_->Volume(); }
void MprisPlayerAdaptor::setVolume(double volume) { service_->SetVolume(volume); }
// The bridge counts milliseconds and the bus microseconds, so 2500 ms is reported as 2500000.
qlonglong MprisPlayerAdaptor::position() const { return qlonglong(service_->Bridge().PositionMs()) * 1000; }

// This and the next three follow the same rule as MprisService::Take(); change both together, or
// the announced values and the ones read here will differ.
bool MprisPlayerAdaptor::canGoNext() const { return service_->Bridge().Count() > 0; }
bool MprisPlayerAdaptor::canGoPrevious() const { return service_->Bridge().Count() > 0; }
bool MprisPlayerAdaptor::canPlay() const { return service_->Bridge().Count() > 0; }
bool MprisPlayerAdaptor::canPause() const { return service_->Bridge().Count() > 0; }
bool MprisPlayerAdaptor::canSeek() const { return service_->Seekable(); }

void MprisPlayerAdaptor::Next() { service_->Bridge().ExecuteCommand(kCmdNext); }
void MprisPlayerAdaptor::Previous() { service_->Bridge().ExecuteCommand(kCmdPrevious); }

void MprisPlayerAdaptor::Pause() {
    // Sent to a paused track, the toggle would resume it.
    if (service_->Bridge().State() == kPlaying) service_->Bridge().ExecuteCommand(kCmdPlayPause);
}

void MprisPlayerAdaptor::PlayPause() { service_->Bridge().ExecuteCommand(kCmdPlayPause); }

void MprisPlayerAdaptor::Stop() {
    if (service_->Bridge().State() != kStopped) service_->Bridge().ExecuteCommand(kCmdStop);
}

// Play/Pause resumes a paused track and starts a stopped one; a playing one goes on.
void MprisPlayerAdaptor::Play() {
    const int state = service_->Bridge().State();
    if (state == kStopped || state == kPaused) service_->Bridge().ExecuteCommand(kCmdPlayPause);
}

void MprisPlayerAdaptor::Seek(qlonglong offsetUs) {
    if (!service_->Seekable()) return;
    PlayerBridge& bridge = service_->Bridge();
    // At 10000 ms an offset of -15000000 gives -5000, which becomes a seek to 0. At 175000 ms of a
    // 180000 ms track, +10000000 gives 185000 and moves to the next track.
    const qint64 target = bridge.PositionMs() + offsetUs / 1000;
    // Past the end acts like Next, before the start seeks to the start.
    if (target >= service_->LengthMs()) {
        bridge.ExecuteCommand(kCmdNext);
        return;
    }
    bridge.Seek(std::max<qint64>(target, 0));
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs) {
    // A request meant for a track that is no longer loaded is stale.
    if (!service_->Seekable() || trackId != service_->TrackId()) return;
    // Unlike Seek, a position out of range is ignored, not clamped. The exact end is still
    // accepted: 180000000 for a track of 180000 ms.
    if (positionUs < 0 || positionUs / 1000 > service_->LengthMs()) return;
    service_->Bridge().Seek(positionUs / 1000);
}

void MprisPlayerAdaptor::OpenUri(const QString& uri) {
    const QUrl url(uri);
    QString location;
    // A file URL is decoded to a plain path, while a web address is passed on exactly as received.
    // Any other scheme leaves the location empty, which ends in the error reply below.
    if (url.isLocalFile()) location = url.toLocalFile();
    else if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) location = uri;
    if (location.isEmpty() || !service_->Bridge().PlayLocation(location))
        service_->FailCall(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                           QStringLiteral("Cannot play %1").arg(uri));
}

}  // namespace tl
