// The player on a private session bus as desktop widgets and media keys see it: every method of
// the two interfaces moves the real player (PlayerCore on the Null device), the properties follow
// playback, PropertiesChanged and Seeked arrive as the protocol asks, and the metadata carries the
// loaded lyrics. GoogleTest rather than Qt Test, so ThreadSanitizer sees no watchdog thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUrl>
#include <memory>

#include "playlist/Playlist.h"
#include "shell/Commands.h"
#include "shell/window/MprisService.h"
#include "shell/window/PlayerBridge.h"
#include "tests/mpris/BusSupport.h"
#include "tests/support/PlayerHome.h"
#include "tests/support/TestApplication.h"
#include "tests/window/WindowTestSupport.h"

namespace tl {
namespace {

// The fixture sends its calls and its two signal subscriptions to this one object path. The
// interface name decides what is meant: kRoot and kPlayer name the two halves of the player, and
// kProps is the standard interface through which the properties of both are read and written.
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProps = QStringLiteral("org.freedesktop.DBus.Properties");

// The bus and the music folder are shared by the whole suite, while the home, bridge, service and
// client are made afresh for each test. Service and client sit on separate connections, so a call
// or a signal passes through the daemon as it would between two programs. State() reads 0 when
// stopped, 1 when playing and 2 when paused.
class MprisTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Comes first, because the D-Bus connections and the waits in the tests need a Qt
        // application and its event loop.
        test::CoreApplication("mpris_test");
        bus_ = new test::PrivateBus();
        folder_ = new test::TempDir("mpris-music");
        // Lengths are in milliseconds: 9 s leaves room for the seeks of the tests, and the half
        // second of c.wav lets a list run out quickly.
        test::WriteToneWav(folder_->Path("long.wav"), 9000);
        test::WriteToneWav(folder_->Path("b.wav"), 9000);
        test::WriteToneWav(folder_->Path("c.wav"), 500);
        // Written out of order, with a line sung twice under two time tags.
        folder_->File("long.lrc", "[ar:Nobody]\n[00:03.00]Last line\n[00:00.50][00:02.00]Chorus\n[00:01.00]Verse\n");
    }
    static void TearDownTestSuite() {
        // The bus can go now, since TearDown has already dropped the service and the client of the
        // last test.
        delete folder_;
        folder_ = nullptr;
        delete bus_;
        bus_ = nullptr;
    }

    void SetUp() override {
        // A failed ASSERT leaves SetUp at once, and GoogleTest still runs TearDown, so the members
        // below may be null there.
        ASSERT_TRUE(bus_->Up()) << "dbus-daemon did not start";
        // Made before the bridge loads its settings, so that these come from the test's own home.
        home_ = std::make_unique<test::PlayerHome>("mpris-home");
        // connectToBus hands back the existing connection when a name is already in use, so a
        // fresh number keeps a test from getting the connection of an earlier one.
        const QString n = QString::number(++serial_);
        bridge_ = std::make_unique<PlayerBridge>();
        bridge_->LoadSettings();
        MprisService::Hooks hooks;
        // The hooks just count, so a test can tell that Raise or Quit arrived exactly once without
        // a window.
        hooks.raise = [this] { ++raised_; };
        hooks.quit = [this] { ++quits_; };
        service_ = std::make_unique<MprisService>(*bridge_, hooks, bus_->Connect(QStringLiteral("player") + n));
        client_ = std::make_unique<QDBusConnection>(bus_->Connect(QStringLiteral("client") + n));
        ASSERT_TRUE(service_->Registered());
        // The plain name also shows that the service of the previous test gave it up; had it not,
        // this one would carry an instance suffix, as the second player does in a later test.
        ASSERT_EQ(service_->ServiceName(), QStringLiteral("org.mpris.MediaPlayer2.tunelume"));
        // The slot takes the whole message, so the arguments are kept undecoded and read later by
        // Changed and StatusHeard.
        client_->connect(service_->ServiceName(), kPath, kProps, QStringLiteral("PropertiesChanged"), &changes_,
                         SLOT(Hear(QDBusMessage)));
        client_->connect(service_->ServiceName(), kPath, kPlayer, QStringLiteral("Seeked"), &seeks_,
                         SLOT(Hear(QDBusMessage)));
    }

    void TearDown() override {
        // The service was built on a reference to the bridge, so it goes first.
        service_.reset();
        bridge_.reset();
        // The pointer is null when SetUp stopped early. Qt keeps a named connection open until it
        // is disconnected by name, so dropping the object alone would not close it, and the name
        // must be read before the reset.
        if (client_) QDBusConnection::disconnectFromBus(client_->name());
        client_.reset();
    }

    static QString Music(const char* name) { return QString::fromStdString(folder_->Path(name)); }
    // Fully encoded, because the tests compare it as text with the xesam:url the player publishes.
    static QString MusicUrl(const char* name) { return QUrl::fromLocalFile(Music(name)).toString(QUrl::FullyEncoded); }

    QDBusMessage Call(const QString& iface, const QString& method, const QList<QVariant>& args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(service_->ServiceName(), kPath, iface, method);
        m.setArguments(args);
        // A blocking call would stall this thread, which is also the one that has to answer it. An
        // error comes back as a message of type ErrorMessage, so callers that care check the type.
        return test::CallAndWait(*client_, m);
    }
    QDBusMessage Player(const QString& method, const QList<QVariant>& args = {}) { return Call(kPlayer, method, args); }

    // Properties.Get answers with a value wrapped in a D-Bus variant, which is unwrapped here. An
    // error reply marks the test as failed but does not end it, and the caller goes on with an
    // invalid QVariant that reads as false, 0 or an empty string.
    QVariant Get(const QString& iface, const QString& prop) {
        const QDBusMessage r = Call(kProps, QStringLiteral("Get"), {iface, prop});
        EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << prop.toStdString() << ": " << r.errorMessage().toStdString();
        if (r.arguments().isEmpty()) return {};
        return r.arguments().front().value<QDBusVariant>().variant();
    }
    QVariant GetPlayer(const QString& prop) { return Get(kPlayer, prop); }
    void Set(const QString& prop, const QVariant& v) {
        // The last argument of Properties.Set has the D-Bus type variant, so the value is wrapped
        // in QDBusVariant; passed bare it would travel as a plain string or double and not fit the
        // signature. The check for a normal reply also covers values the player ignores, such as
        // an unknown LoopStatus: they must not be answered with an error.
        const QDBusMessage r = Call(kProps, QStringLiteral("Set"), {kPlayer, prop, QVariant::fromValue(QDBusVariant(v))});
        EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << prop.toStdString() << ": " << r.errorMessage().toStdString();
    }

    // Metadata as the client decodes it (a{sv} arrives as a D-Bus argument).
    QVariantMap Metadata() {
        const QVariant v = GetPlayer(QStringLiteral("Metadata"));
        return qdbus_cast<QVariantMap>(v);
    }
    // The track id is an object path and not a string. qdbus_cast copes with both forms it may
    // have here, still packed as a D-Bus argument or already decoded.
    QString TrackIdOf(const QVariantMap& m) { return qdbus_cast<QDBusObjectPath>(m.value("mpris:trackid")).path(); }

    // The properties the PropertiesChanged signals heard so far carried, last value of each.
    QVariantMap Changed(size_t from = 0) {
        // Messages are merged in the order they came and insert replaces an older value, so Volume
        // 0.2 followed by Volume 0.6 yields 0.6. Callers take heard.size() before an action and
        // pass it as from, which leaves out what was heard earlier.
        QVariantMap out;
        for (size_t i = from; i < changes_.heard.size(); ++i) {
            const QList<QVariant> a = changes_.heard[i].arguments();
            // The first argument of PropertiesChanged names the interface whose properties
            // changed, the second holds the new values.
            EXPECT_EQ(a.value(0).toString(), kPlayer);
            const QVariantMap m = qdbus_cast<QVariantMap>(a.value(1));
            for (auto it = m.begin(); it != m.end(); ++it) out.insert(it.key(), it.value());
        }
        return out;
    }
    // Looks into each message by itself instead of using Changed, which keeps the last value
    // alone: a status that was passed through briefly is found even when another one followed it.
    bool StatusHeard(const QString& status, size_t from) {
        for (size_t i = from; i < changes_.heard.size(); ++i) {
            const QVariantMap m = qdbus_cast<QVariantMap>(changes_.heard[i].arguments().value(1));
            if (m.value("PlaybackStatus").toString() == status) return true;
        }
        return false;
    }
    bool WaitStatus(const QString& status) {
        // Asks over the bus again on each try, so it proves what a client can read and not whether
        // a signal was sent.
        return test::WaitFor([&] { return GetPlayer(QStringLiteral("PlaybackStatus")).toString() == status; });
    }
    // The protocol counts in microseconds, the bridge in milliseconds: 4000000 here is 4000 in
    // PositionMs().
    qint64 PositionUs() { return GetPlayer(QStringLiteral("Position")).toLongLong(); }

    void StartPlaying(const QStringList& paths) {
        bridge_->Start(paths);
        // An ASSERT in a helper returns from the helper alone; the test that called it carries on,
        // with the failure recorded.
        ASSERT_TRUE(test::WaitFor([&] { return bridge_->State() == 1; })) << "nothing played";
        test::RunFor(50);
    }

    static inline test::PrivateBus* bus_ = nullptr;
    static inline test::TempDir* folder_ = nullptr;
    static inline int serial_ = 0;
    std::unique_ptr<test::PlayerHome> home_;
    std::unique_ptr<PlayerBridge> bridge_;
    std::unique_ptr<MprisService> service_;
    std::unique_ptr<QDBusConnection> client_;
    // The recorders are not emptied during a test, so tests remember the size before an action and
    // look at what came after it.
    test::SignalRecorder changes_;
    test::SignalRecorder seeks_;
    int raised_ = 0;
    int quits_ = 0;
};

TEST_F(MprisTest, RootInterfaceDescribesThePlayerAndRaisesAndQuits) {
    EXPECT_EQ(Get(kRoot, QStringLiteral("Identity")).toString(), QStringLiteral("Tunelume"));
    EXPECT_EQ(Get(kRoot, QStringLiteral("DesktopEntry")).toString(), QStringLiteral("cadenzo"));
    EXPECT_TRUE(Get(kRoot, QStringLiteral("CanQuit")).toBool());
    EXPECT_TRUE(Get(kRoot, QStringLiteral("CanRaise")).toBool());
    EXPECT_FALSE(Get(kRoot, QStringLiteral("HasTrackList")).toBool());
    const QStringList schemes = Get(kRoot, QStringLiteral("SupportedUriSchemes")).toStringList();
    EXPECT_TRUE(schemes.contains("file") && schemes.contains("http") && schemes.contains("https"));
    const QStringList mimes = Get(kRoot, QStringLiteral("SupportedMimeTypes")).toStringList();
    EXPECT_TRUE(mimes.contains("audio/mpeg")) << mimes.join(' ').toStdString();
    EXPECT_TRUE(mimes.contains("audio/x-wav")) << mimes.join(' ').toStdString();

    EXPECT_EQ(Call(kRoot, QStringLiteral("Raise")).type(), QDBusMessage::ReplyMessage);
    // Can be checked without waiting: the hook has run by the time the reply is here.
    EXPECT_EQ(raised_, 1);
    EXPECT_EQ(Call(kRoot, QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(quits_, 1);
}

TEST_F(MprisTest, EmptyPlayerHasNoTrackAndCannotPlay) {
    EXPECT_EQ(GetPlayer(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    // The path the MPRIS standard reserves for "no track"; the metadata is thus not simply left
    // empty.
    EXPECT_EQ(TrackIdOf(Metadata()), QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    EXPECT_FALSE(GetPlayer(QStringLiteral("CanPlay")).toBool());
    EXPECT_FALSE(GetPlayer(QStringLiteral("CanSeek")).toBool());
    // CanControl says whether the player can be controlled at all, so unlike CanPlay and CanSeek
    // it stays true with an empty list.
    EXPECT_TRUE(GetPlayer(QStringLiteral("CanControl")).toBool());
    // Methods on an empty player change nothing and break nothing.
    for (const char* m : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"})
        EXPECT_EQ(Player(QString::fromLatin1(m)).type(), QDBusMessage::ReplyMessage) << m;
    // The offset is a 64-bit integer in the protocol. Without qlonglong a plain int would be sent
    // as a 32-bit one and not match the method.
    EXPECT_EQ(Player(QStringLiteral("Seek"), {qlonglong(1000000)}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(bridge_->State(), 0);
    EXPECT_EQ(bridge_->Count(), 0);
}

TEST_F(MprisTest, TransportMethodsMoveThePlayer) {
    StartPlaying({Music("long.wav"), Music("b.wav")});
    ASSERT_TRUE(WaitStatus("Playing"));
    EXPECT_TRUE(GetPlayer(QStringLiteral("CanPause")).toBool());

    Player(QStringLiteral("Pause"));
    EXPECT_TRUE(test::WaitFor([&] { return bridge_->State() == 2; }));
    EXPECT_TRUE(WaitStatus("Paused"));
    // Pause on a paused player keeps it paused.
    Player(QStringLiteral("Pause"));
    // There is no change to wait for, so the loop runs a while to let a wrong one show itself.
    test::RunFor(100);
    EXPECT_EQ(bridge_->State(), 2);

    Player(QStringLiteral("Play"));
    EXPECT_TRUE(test::WaitFor([&] { return bridge_->State() == 1; }));
    // Play on a playing player does not pause it.
    Player(QStringLiteral("Play"));
    test::RunFor(100);
    EXPECT_EQ(bridge_->State(), 1);

    Player(QStringLiteral("PlayPause"));
    EXPECT_TRUE(test::WaitFor([&] { return bridge_->State() == 2; }));
    Player(QStringLiteral("PlayPause"));
    EXPECT_TRUE(test::WaitFor([&] { return bridge_->State() == 1; }));

    Player(QStringLiteral("Next"));
    // The index has moved before the reply to Next is sent, so it is compared at once; playback of
    // the new track may need a moment and is waited for.
    EXPECT_EQ(bridge_->CurrentIndex(), 1);
    EXPECT_TRUE(test::WaitFor([&] { return bridge_->State() == 1; }));
    Player(QStringLiteral("Previous"));
    EXPECT_EQ(bridge_->CurrentIndex(), 0);
    EXPECT_TRUE(test::WaitFor([&] { return bridge_->State() == 1; }));

    Player(QStringLiteral("Stop"));
    EXPECT_EQ(bridge_->State(), 0);
    EXPECT_TRUE(WaitStatus("Stopped"));
    Player(QStringLiteral("Play"));
    EXPECT_TRUE(test::WaitFor([&] { return bridge_->State() == 1; }));
    // Stop keeps the place in the list, and Play starts the same track again.
    EXPECT_EQ(bridge_->CurrentIndex(), 0);
}

TEST_F(MprisTest, StatusChangesAreSignalled) {
    // Taken before playback starts, because the signal may already arrive while StartPlaying
    // waits.
    const size_t before = changes_.heard.size();
    StartPlaying({Music("long.wav"), Music("b.wav")});
    EXPECT_TRUE(test::WaitFor([&] { return StatusHeard("Playing", before); }));
    size_t mark = changes_.heard.size();
    Player(QStringLiteral("Pause"));
    EXPECT_TRUE(test::WaitFor([&] { return StatusHeard("Paused", mark); }));
    mark = changes_.heard.size();
    // A stop ordered elsewhere (the window's menu) is heard too.
    bridge_->ExecuteCommand(kCmdStop);
    EXPECT_TRUE(test::WaitFor([&] { return StatusHeard("Stopped", mark); }));
    // Nothing is sent when nothing changed.
    test::RunFor(1500);
    // The first stretch lets the last signals of the stop come in; the second, equally long, must
    // add none.
    mark = changes_.heard.size();
    test::RunFor(1500);
    EXPECT_EQ(changes_.heard.size(), mark);
}

TEST_F(MprisTest, MetadataDescribesTheTrackAndCarriesItsLyrics) {
    StartPlaying({Music("long.wav"), Music("b.wav")});
    // The length is waited for, as the other fields can be compared once it is there.
    ASSERT_TRUE(test::WaitFor([&] { return Metadata().contains("mpris:length"); }));
    QVariantMap m = Metadata();
    EXPECT_EQ(m.value("xesam:url").toString(), MusicUrl("long.wav"));
    EXPECT_EQ(m.value("xesam:title").toString(), QStringLiteral("long"));
    // 9000 ms are 9000000 microseconds; a tenth of a second of difference is allowed.
    EXPECT_NEAR(m.value("mpris:length").toLongLong(), 9000000, 100000);
    // The lines come in time order, whatever their order in the file: Chorus at 0.5 s, Verse at 1
    // s, Chorus again at 2 s, Last line at 3 s. The line with two time tags appears twice, and
    // neither the tags nor the [ar:] line is part of the text.
    EXPECT_EQ(m.value("xesam:asText").toString().toStdString(), "Chorus\nVerse\nChorus\nLast line");
    const QString firstId = TrackIdOf(m);
    EXPECT_TRUE(firstId.startsWith("/org/mpris/MediaPlayer2/")) << firstId.toStdString();
    EXPECT_NE(firstId, QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));

    const size_t mark = changes_.heard.size();
    Player(QStringLiteral("Next"));
    ASSERT_TRUE(test::WaitFor([&] { return Changed(mark).contains("Metadata"); }));
    // The metadata is a map inside the map of changed properties and has to be decoded once more.
    const QVariantMap heard = qdbus_cast<QVariantMap>(Changed(mark).value("Metadata"));
    EXPECT_EQ(heard.value("xesam:url").toString(), MusicUrl("b.wav"));
    EXPECT_FALSE(heard.contains("xesam:asText")) << "b.wav has no lyrics";
    // A client tells tracks apart by this id, so it must change with the track.
    EXPECT_NE(TrackIdOf(heard), firstId);
    m = Metadata();
    EXPECT_EQ(m.value("xesam:url").toString(), MusicUrl("b.wav"));
    EXPECT_FALSE(m.contains("xesam:asText"));
}

TEST_F(MprisTest, SeekingMovesThePositionAndSaysSo) {
    StartPlaying({Music("long.wav")});
    // Paused, the position stands still, so the numbers below do not drift while the test waits.
    Player(QStringLiteral("Pause"));
    ASSERT_TRUE(test::WaitFor([&] { return bridge_->State() == 2; }));
    EXPECT_TRUE(GetPlayer(QStringLiteral("CanSeek")).toBool());

    const QString id = TrackIdOf(Metadata());
    Player(QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath(id)), qlonglong(4000000)});
    ASSERT_TRUE(test::WaitFor([&] { return !seeks_.heard.empty(); })) << "no Seeked after SetPosition";
    // Seeked carries the new position and not the distance moved, in microseconds.
    EXPECT_NEAR(seeks_.heard.back().arguments().value(0).toLongLong(), 4000000, 300000);
    EXPECT_NEAR(bridge_->PositionMs(), 4000, 300);
    EXPECT_NEAR(PositionUs(), 4000000, 300000);

    size_t heard = seeks_.heard.size();
    Player(QStringLiteral("Seek"), {qlonglong(2000000)});
    ASSERT_TRUE(test::WaitFor([&] { return seeks_.heard.size() > heard; }));
    // Seek is relative: 4000 ms plus 2000 ms.
    EXPECT_NEAR(bridge_->PositionMs(), 6000, 300);
    heard = seeks_.heard.size();
    Player(QStringLiteral("Seek"), {qlonglong(-3000000)});
    // 6000 ms minus 3000 ms. The position and the signal are waited for separately, so that the
    // next count starts after this seek has been heard.
    EXPECT_TRUE(test::WaitFor([&] { return std::abs(bridge_->PositionMs() - 3000) < 300; }));
    ASSERT_TRUE(test::WaitFor([&] { return seeks_.heard.size() > heard; }));
    // Before the start: the start.
    heard = seeks_.heard.size();
    Player(QStringLiteral("Seek"), {qlonglong(-60000000)});
    EXPECT_TRUE(test::WaitFor([&] { return bridge_->PositionMs() < 300; }));
    ASSERT_TRUE(test::WaitFor([&] { return seeks_.heard.size() > heard; }));

    // A position for another track, or outside this one, is ignored.
    heard = seeks_.heard.size();
    // The position is within the 9 s of the track, so the foreign track id is the sole reason to
    // ignore it. The two calls after it have the right id and positions before the start and past
    // the end.
    Player(QStringLiteral("SetPosition"),
           {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/other"))), qlonglong(5000000)});
    Player(QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath(id)), qlonglong(-1)});
    Player(QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath(id)), qlonglong(60000000)});
    // Nothing should happen, so the test gives a wrong Seeked time to arrive before it compares
    // the count.
    test::RunFor(200);
    EXPECT_EQ(seeks_.heard.size(), heard);
    EXPECT_LT(bridge_->PositionMs(), 300);

    // A seek the window orders itself (fast forward) is heard too.
    bridge_->ExecuteCommand(kCmdFF);
    ASSERT_TRUE(test::WaitFor([&] { return seeks_.heard.size() > heard; })) << "no Seeked after fast forward";
    // The position was near 0 before, so fast forward lands at about 5 s.
    EXPECT_NEAR(seeks_.heard.back().arguments().value(0).toLongLong(), 5000000, 400000);
}

TEST_F(MprisTest, SeekPastTheEndGoesToTheNextTrack) {
    StartPlaying({Music("long.wav"), Music("b.wav")});
    // 60 s is far past the end of the 9 s track. Seek then acts like Next, whereas SetPosition
    // with the same number is ignored.
    Player(QStringLiteral("Seek"), {qlonglong(60000000)});
    EXPECT_EQ(bridge_->CurrentIndex(), 1);
    EXPECT_TRUE(test::WaitFor([&] { return bridge_->State() == 1; }));
}

TEST_F(MprisTest, OrderSettingsAndVolumeGoBothWays) {
    StartPlaying({Music("long.wav"), Music("b.wav")});
    struct Loop {
        const char* status;
        // Each entry differs from the one before it, so the later passes are real changes that
        // must be signalled. None comes last and is the value the unknown status below must leave
        // alone.
        int repeat;
    } loops[] = {{"Track", kRepeatOne}, {"Playlist", kRepeatAll}, {"None", kRepeatNone}};
    for (const Loop& l : loops) {
        const size_t mark = changes_.heard.size();
        Set(QStringLiteral("LoopStatus"), QString::fromLatin1(l.status));
        EXPECT_EQ(bridge_->Repeat(), l.repeat) << l.status;
        EXPECT_TRUE(test::WaitFor([&] { return Changed(mark).value("LoopStatus").toString() == l.status; })) << l.status;
    }
    Set(QStringLiteral("LoopStatus"), QStringLiteral("Sometimes"));
    EXPECT_EQ(bridge_->Repeat(), kRepeatNone);
    // The window's own menu changes the value the desktop reads.
    bridge_->ExecuteCommand(kCmdRepeatAll);
    EXPECT_EQ(GetPlayer(QStringLiteral("LoopStatus")).toString(), QStringLiteral("Playlist"));

    Set(QStringLiteral("Shuffle"), true);
    EXPECT_TRUE(bridge_->Shuffle());
    Set(QStringLiteral("Shuffle"), true);
    EXPECT_TRUE(bridge_->Shuffle()) << "setting the same value must not toggle it";
    EXPECT_TRUE(GetPlayer(QStringLiteral("Shuffle")).toBool());
    Set(QStringLiteral("Shuffle"), false);
    EXPECT_FALSE(bridge_->Shuffle());

    Set(QStringLiteral("Volume"), 0.5);
    // The volume packs two channels of 16 bits, 65535 being full, so 0.5 gives 32768 in both
    // halves.
    EXPECT_EQ(bridge_->Volume(), (32768u << 16) | 32768u);
    EXPECT_NEAR(GetPlayer(QStringLiteral("Volume")).toDouble(), 0.5, 0.001);
    Set(QStringLiteral("Volume"), 7.0);
    // Values outside 0 to 1 are brought to the nearer end: 7.0 fills both halves, and -1.0 below
    // empties them.
    EXPECT_EQ(bridge_->Volume(), 0xFFFFFFFFu);
    Set(QStringLiteral("Volume"), -1.0);
    EXPECT_EQ(bridge_->Volume(), 0u);
    // A balance the player has is kept.
    bridge_->SetVolume((20000u << 16) | 40000u);
    Set(QStringLiteral("Volume"), 0.5);
    EXPECT_EQ(bridge_->Volume() & 0xFFFF, 32768u);
    // The louder half takes the new volume and the other keeps its share: 40000 becomes 32768, and
    // 20000, half of that, becomes 16384.
    EXPECT_EQ(bridge_->Volume() >> 16, 16384u);
    // A volume step from the window's keys reaches the desktop.
    const size_t mark = changes_.heard.size();
    bridge_->ExecuteCommand(kCmdVolumeUp);
    EXPECT_TRUE(test::WaitFor([&] { return Changed(mark).contains("Volume"); }));
    // The louder half stands at 0.5 before the step, so one step up must read as more.
    EXPECT_GT(Changed(mark).value("Volume").toDouble(), 0.5);

    // The rate stays 1.
    Set(QStringLiteral("Rate"), 2.0);
    // Setting another rate is answered without an error but has no effect.
    EXPECT_EQ(GetPlayer(QStringLiteral("Rate")).toDouble(), 1.0);
}

TEST_F(MprisTest, OpenUriAddsAndPlays) {
    StartPlaying({Music("long.wav")});
    QDBusMessage r = Player(QStringLiteral("OpenUri"), {MusicUrl("b.wav")});
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    // The file is added to the list and does not replace it.
    EXPECT_EQ(bridge_->Count(), 2);
    EXPECT_EQ(bridge_->CurrentIndex(), 1);
    EXPECT_TRUE(test::WaitFor([&] { return bridge_->State() == 1; }));
    // A track already listed plays where it stands.
    r = Player(QStringLiteral("OpenUri"), {MusicUrl("long.wav")});
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(bridge_->Count(), 2);
    // The count stays at 2 because the file is found in the list; playback jumps to its place.
    EXPECT_EQ(bridge_->CurrentIndex(), 0);
    // What cannot be played is refused with an error and changes nothing.
    for (const QString& bad : {MusicUrl("absent.wav"), QStringLiteral("ftp://example.org/a.mp3"), QStringLiteral("")}) {
        // The three cases are a local file that does not exist, a scheme the player does not list
        // as supported, and an empty address.
        r = Player(QStringLiteral("OpenUri"), {bad});
        EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage) << bad.toStdString();
    }
    EXPECT_EQ(bridge_->Count(), 2);
    EXPECT_EQ(bridge_->CurrentIndex(), 0);
}

TEST_F(MprisTest, PropertiesFollowTheEndOfTheList) {
    StartPlaying({Music("c.wav")});
    // StartPlaying returns well before the half second of c.wav is over, so the stop falls after
    // this mark.
    const size_t mark = changes_.heard.size();
    ASSERT_TRUE(test::WaitFor([&] { return !bridge_->Running() && bridge_->State() == 0; }));
    EXPECT_TRUE(WaitStatus("Stopped"));
    EXPECT_TRUE(test::WaitFor([&] { return StatusHeard("Stopped", mark); }));
}

TEST_F(MprisTest, SecondPlayerOnTheBusTakesAnInstanceName) {
    PlayerBridge other;
    // A connection of its own stands for a second program on the bus. The service is declared
    // after its bridge and so is destroyed before it.
    MprisService second(other, {}, bus_->Connect(QStringLiteral("second") + QString::number(serial_)));
    ASSERT_TRUE(second.Registered());
    // Compares the beginning alone; what follows "instance" is left open.
    EXPECT_TRUE(second.ServiceName().startsWith("org.mpris.MediaPlayer2.tunelume.instance"))
        << second.ServiceName().toStdString();
    EXPECT_EQ(service_->ServiceName(), QStringLiteral("org.mpris.MediaPlayer2.tunelume"));
}

TEST_F(MprisTest, NoBusMeansNoServiceAndNoFailure) {
    PlayerBridge other;
    // Nothing listens at this address, so the service is given a connection that is not connected.
    MprisService alone(other, {}, QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                QStringLiteral("nowhere")));
    EXPECT_FALSE(alone.Registered());
    // The player has to work as usual without the service.
    other.Start(QStringList{Music("c.wav")});
    EXPECT_TRUE(test::WaitFor([&] { return other.State() == 1; }));
}

}  // namespace
}  // namespace tl
