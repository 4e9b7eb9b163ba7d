#pragma once
// The player on the session bus as the desktop's media players are: media keys, headset buttons
// and desktop widgets find it under org.mpris.MediaPlayer2.tunelume and drive it through the
// bridge, as the window's own commands do. What it reports follows the core's events (the
// bridge's signals), never the widgets; PropertiesChanged carries only values that changed, and
// Seeked follows every seek the engine accepted.
//
// When the name is taken (another copy runs against the same bus), it registers with an instance
// suffix, as the protocol allows. A bus that is missing leaves it unregistered; nothing fails.
//
// User-interface thread only.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <functional>

#include "shell/window/PlayerBridge.h"

namespace tl {

class MprisPlayerAdaptor;

class MprisService : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.tunelume";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    struct Hooks {
        std::function<void()> raise;   // bring the window to the front
        std::function<void()> quit;    // close the player as its own Exit does
    };

    MprisService(PlayerBridge& bridge, Hooks hooks, QDBusConnection connection, QObject* parent = nullptr);
    ~MprisService() override;

    bool Registered() const { return !serviceName_.isEmpty(); }
    // The name it holds on the bus; empty when unregistered.
    QString ServiceName() const { return serviceName_; }

    // --- for the adaptors
    PlayerBridge& Bridge() { return bridge_; }
    const Hooks& Callbacks() const { return hooks_; }
    QString PlaybackStatus() const;
    QString LoopStatus() const;
    double Volume() const;
    void SetVolume(double volume);
    QVariantMap Metadata() const { return metadata_; }
    // The identity of the loaded track; the "no track" path when none is.
    QDBusObjectPath TrackId() const;
    bool HasTrack() const { return hasTrack_; }
    bool Seekable() const { return seekable_; }
    qint64 LengthMs() const { return lengthMs_; }
    // Replies to the call in progress with an error.
    void FailCall(const QString& name, const QString& text);

private:
    struct Snapshot {
        QString status, loop;
        bool shuffle = false;
        double volume = 0;
        QVariantMap metadata;
        bool canGoNext = false, canGoPrevious = false, canPlay = false, canPause = false, canSeek = false;
    };
    Snapshot Take();
    // Takes the present values and tells the bus the ones that changed.
    void Refresh();
    void RebuildMetadata();
    void OnSeeked();
    void OnPoll();

    PlayerBridge& bridge_;
    Hooks hooks_;
    QDBusConnection connection_;
    QString serviceName_;
    bool objectRegistered_ = false;
    MprisPlayerAdaptor* player_ = nullptr;
    QVariantMap metadata_;
    bool hasTrack_ = false;
    bool seekable_ = false;
    qint64 lengthMs_ = 0;
    quint64 openSerial_ = 0;
    quint64 lyricsGeneration_ = 0;
    Snapshot last_;
    // The volume has no event of its own (the display polls it too); lyrics may be replaced by a
    // download or the editor without an entry opening.
    QTimer poll_;
};

}  // namespace tl
