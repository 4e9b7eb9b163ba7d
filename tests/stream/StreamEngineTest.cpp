// The engine playing internet radio from a scripted server on 127.0.0.1: an MP3 stream decoded
// exactly as the same bytes from a file, titles arriving, the phases, re-buffering after the
// device ran dry (reconnecting a station that announced itself, waiting on the connection of one
// that did not), stops and failures, and the streaming options.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "engine/PlayerEngine.h"
#include "sources/Formats.h"
#include "stream/StreamClient.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/stream/ScriptServer.h"
#include "tests/stream/StreamTestUtil.h"

namespace tl {
namespace {

using namespace std::chrono_literals;
using test::Head;
using test::ScriptServer;
using test::ServerConn;
using test::U16;

// Keeps every state change with the stream phase at the moment it was posted, and the titles.
class RecordingSink : public MessageSink {
public:
    struct State {
        int state;
        intptr_t error;
        int phase;
    };
    void Watch(PlayerEngine* e) { engine_.store(e); }
    // The phase is read here, at the moment of the post, because by the time a test looks it may
    // have moved on. m_ is held meanwhile, so GetStreamPhase must not post to this sink itself.
    // Before Watch there is no engine to ask and the phase is -1.
    void Post(uint32_t id, uintptr_t w, intptr_t l) override {
        std::lock_guard<std::mutex> g(m_);
        if (id == WM_PLAYER_STATE) {
            PlayerEngine* e = engine_.load();
            states_.push_back({static_cast<int>(w), l, e ? static_cast<int>(e->GetStreamPhase()) : -1});
        } else if (id == WM_STREAM_TITLE) {
            // w is the address of the sender's text, which is copied here; the scan stops at the
            // first NUL or after kTitleChars - 1 characters.
            const auto* t = reinterpret_cast<const char16_t*>(w);
            size_t n = 0;
            while (n < StreamClient::kTitleChars - 1 && t[n]) ++n;
            titles_.emplace_back(t, n);
        }
        cv_.notify_all();
    }
    // Posts are recorded at once, so there is nothing pending to remove.
    void RemovePending(uint32_t) override {}
    std::vector<State> States() {
        std::lock_guard<std::mutex> g(m_);
        return states_;
    }
    std::vector<std::u16string> Titles() {
        std::lock_guard<std::mutex> g(m_);
        return titles_;
    }
    // Waits for a Stopped state; its error flag, or -1 on time-out.
    intptr_t WaitStopped(std::chrono::milliseconds most = 30s) {
        std::unique_lock<std::mutex> lk(m_);
        intptr_t error = -1;
        // Goes through the whole history, so a Stopped that came before the call counts, and of
        // several the last one gives the flag. -1 stands for none yet, which is why a time-out
        // returns it.
        cv_.wait_for(lk, most, [&] {
            for (const State& s : states_)
                if (s.state == kStopped) error = s.error;
            return error != -1;
        });
        return error;
    }
    // Looks at past states as well, so it returns true even when the engine has already moved on.
    bool WaitState(int state, std::chrono::milliseconds most = 30s) {
        std::unique_lock<std::mutex> lk(m_);
        return cv_.wait_for(lk, most, [&] {
            for (const State& s : states_)
                if (s.state == state) return true;
            return false;
        });
    }

private:
    std::atomic<PlayerEngine*> engine_{nullptr};
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<State> states_;
    std::vector<std::u16string> titles_;
};

std::vector<int> StateList(const std::vector<RecordingSink::State>& v) {
    std::vector<int> out;
    for (const auto& s : v) out.push_back(s.state);
    return out;
}

class StreamEngineTest : public ::testing::Test {
protected:
    void Make(WaveOutput::DeviceFactory factory) {
        engine = CreatePlayer(std::move(factory));
        engine->SetNotifyWindow(&sink);
        sink.Watch(engine.get());
    }
    // Runs before the members are destroyed, so the engine is shut down while sink and dir still
    // exist.
    void TearDown() override {
        if (engine) DestroyPlayer(engine);
    }
    test::TempDir dir{"stream-engine"};
    RecordingSink sink;
    std::unique_ptr<PlayerEngine> engine;
};

TEST_F(StreamEngineTest, Mp3StreamPlaysLikeTheSameBytesFromAFileWithTitles) {
    const std::string mp3 = test::MpegFixtureBytes("cbr128.mp3", 3);
    // Blocks go Track 0, Track 0, nothing, Track 1, Track 1, nothing, so repeats and empty blocks
    // must not post. The two titles expected below hold for four to six blocks, that is audio
    // above 32768 and up to 57344 bytes; a fixture of another size changes the list.
    const std::string body = test::WithIcyMetadata(mp3, 8192, [](int i) {
        return i % 3 == 2 ? std::string() : "StreamTitle='Track " + std::to_string(i / 3) + "';StreamUrl='';";
    });
    ScriptServer server([&](ServerConn& c) {
        c.Send(Head("ICY 200 OK", {"icy-metaint:8192", "icy-name:Test FM", "Content-Type: audio/mpeg"}) + body);
    });

    // The same bytes as a file, through the file source, as the reference.
    const std::string filePath = dir.File("three.mp3", mp3);
    const std::string reference = dir.Path("reference.wav");
    {
        test::Harness h(test::WavFactory(reference, true));
        ASSERT_TRUE(h.Open(filePath));
        ASSERT_TRUE(h.engine().Play());
        ASSERT_EQ(h.WaitStopped(), 0);
    }

    const std::string streamed = dir.Path("streamed.wav");
    Make(test::WavFactory(streamed, true));
    ASSERT_TRUE(engine->OpenUrl(U16(server.Url("/live"))));
    EXPECT_EQ(engine->GetSourceType(), kSourceStream);
    // No connection yet: opening just takes the address, and Play connects.
    EXPECT_EQ(engine->GetStreamPhase(), kPhaseUrlAccepted);
    ASSERT_TRUE(engine->Play());
    ASSERT_EQ(sink.WaitStopped(), 0);
    const auto states = sink.States();
    EXPECT_EQ(StateList(states), (std::vector<int>{kPreparing, kPlaying, kStopped}));
    EXPECT_EQ(states[1].phase, kPhaseStreaming);
    EXPECT_EQ(engine->GetStreamPhase(), kPhaseUrlAccepted);
    EXPECT_EQ(sink.Titles(), (std::vector<std::u16string>{u"Track 0", u"Track 1"}));

    TrackFormatInfo f;
    engine->GetFormatInfo(f);
    EXPECT_EQ(f.version, 1);
    EXPECT_EQ(f.layer, 3);
    EXPECT_EQ(f.sampleRate, 44100);
    // A live stream has no known length, so 0 is reported.
    EXPECT_EQ(f.durationMs, 0);
    std::u16string name, genre, url;
    EXPECT_TRUE(engine->GetStationInfo(name, genre, url));
    EXPECT_EQ(name, u"Test FM");

    engine->Close();
    const test::WavFile ref = test::ReadWav(reference);
    const test::WavFile got = test::ReadWav(streamed);
    ASSERT_TRUE(ref.ok);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.channels, ref.channels);
    EXPECT_EQ(got.rate, ref.rate);
    // Guards against two empty files passing as equal.
    EXPECT_GT(ref.data.size(), 3u * 40000);
    // Compared inside EXPECT_TRUE so a mismatch prints the two sizes and not the whole audio.
    EXPECT_TRUE(got.data == ref.data) << "stream " << got.data.size() << " bytes, file " << ref.data.size();
}

TEST_F(StreamEngineTest, UnderrunOnAStationReconnectsThroughPreparing) {
    const std::string mp3 = test::MpegFixtureBytes("cbr128.mp3", 2);
    ScriptServer server([&](ServerConn& c) {
        const std::string head = Head("ICY 200 OK", {"icy-name:Flaky FM"});
        // The first connection sends 20000 bytes, more than the prebuffer of 4 x 2048 = 8192, so
        // playing starts and then runs dry; the second gets all the bytes and ends normally.
        if (c.Index() == 0) {
            // Enough for the prebuffer, then nothing (shorter than the client's silence limit).
            c.Send(head + mp3.substr(0, 20000));
            c.Pause(4s);
            return;
        }
        c.Send(head + mp3);
    });
    Make(test::NullFactory());
    // Read first and then changed, so the other options keep their values; set before Play, as the
    // engine refuses them while connected.
    StreamingOptions o;
    engine->GetStreamingOptions(o);
    o.blockCount = 8;
    o.prebufferCount = 4;
    ASSERT_TRUE(engine->SetStreamingOptions(o));
    ASSERT_TRUE(engine->OpenUrl(U16(server.Url())));
    ASSERT_TRUE(engine->Play());
    ASSERT_EQ(sink.WaitStopped(), 0);
    const auto states = sink.States();
    // ASSERT, since entries 2 and 3 are read next. The second Preparing already shows Connecting:
    // the old connection was given up, not waited on.
    ASSERT_EQ(StateList(states), (std::vector<int>{kPreparing, kPlaying, kPreparing, kPlaying, kStopped}));
    EXPECT_EQ(states[2].phase, kPhaseConnecting);
    EXPECT_EQ(states[3].phase, kPhaseStreaming);
    EXPECT_EQ(server.Connections(), 2);
}

TEST_F(StreamEngineTest, UnderrunWithoutStationHeadersWaitsOnTheSameConnection) {
    const std::string mp3 = test::MpegFixtureBytes("cbr128.mp3", 2);
    ScriptServer server([&](ServerConn& c) {
        c.Send(Head("HTTP/1.0 200 OK", {"Content-Type: audio/mpeg"}) + mp3.substr(0, 20000));
        // Has to outlast the 20000 bytes in hand, or the device never runs dry and the second
        // Preparing is missing, yet stay under the client's silence limit, which would end the
        // stream.
        c.Pause(1500ms);
        c.Send(mp3.substr(20000));
    });
    Make(test::NullFactory());
    StreamingOptions o;
    engine->GetStreamingOptions(o);
    o.blockCount = 8;
    o.prebufferCount = 4;
    ASSERT_TRUE(engine->SetStreamingOptions(o));
    ASSERT_TRUE(engine->OpenUrl(U16(server.Url())));
    ASSERT_TRUE(engine->Play());
    ASSERT_EQ(sink.WaitStopped(), 0);
    EXPECT_EQ(StateList(sink.States()), (std::vector<int>{kPreparing, kPlaying, kPreparing, kPlaying, kStopped}));
    // No icy- header came, so the engine waits for more on the open connection; a reconnect would
    // count 2 here.
    EXPECT_EQ(server.Connections(), 1);
}

TEST_F(StreamEngineTest, StopWhileConnectingIsPromptAndNoError) {
    ScriptServer server([](ServerConn& c) { c.Pause(20s); });
    Make(test::NullFactory());
    ASSERT_TRUE(engine->OpenUrl(U16(server.Url())));
    ASSERT_TRUE(engine->Play());
    // Returns once the server has read the request, so Stop hits a client that is waiting for its
    // answer.
    ASSERT_TRUE(server.WaitConnections(1, 10s));
    EXPECT_EQ(engine->GetStreamPhase(), kPhaseConnecting);
    const auto t0 = std::chrono::steady_clock::now();
    engine->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    EXPECT_EQ(engine->GetState(), kStopped);
    // A stop that was asked for is not a failure, so the flag is 0.
    EXPECT_EQ(sink.WaitStopped(), 0);
    EXPECT_EQ(engine->GetStreamPhase(), kPhaseUrlAccepted);
}

TEST_F(StreamEngineTest, StopWhilePlayingEndsTheConnection) {
    const std::string mp3 = test::MpegFixtureBytes("cbr128.mp3", 1);
    ScriptServer server([&](ServerConn& c) {
        c.Send(Head("ICY 200 OK", {}));
        // At 16000 bytes per second the default prebuffer of 16 x 2048 = 32768 bytes takes about 2
        // s to arrive, so the server is still sending when Playing begins. SendPaced gives up once
        // the client hangs up.
        c.SendPaced(mp3 + mp3 + mp3 + mp3, 16000);
    });
    Make(test::NullFactory());
    ASSERT_TRUE(engine->OpenUrl(U16(server.Url())));
    ASSERT_TRUE(engine->Play());
    ASSERT_TRUE(sink.WaitState(kPlaying));
    uint32_t at = 0, au = 0, st = 0, su = 0;
    engine->GetBufferInfo(at, au, st, su);
    EXPECT_EQ(st, 32u * 2048);
    EXPECT_LE(su, st);
    EXPECT_GE(engine->GetStreamBufferFill(), 0);
    EXPECT_FALSE(engine->Seek(0));
    engine->Pause();   // streams cannot pause
    EXPECT_EQ(engine->GetState(), kPlaying);
    StreamingOptions o;
    engine->GetStreamingOptions(o);
    o.blockCount = 8;
    EXPECT_FALSE(engine->SetStreamingOptions(o));   // refused while connected
    engine->Stop();
    EXPECT_EQ(engine->GetState(), kStopped);
    engine->GetBufferInfo(at, au, st, su);
    EXPECT_EQ(st, 0u);
    EXPECT_EQ(engine->GetStreamBufferFill(), 0);
}

TEST_F(StreamEngineTest, FailuresEndWithTheErrorFlagAndAReason) {
    struct Case {
        const char* name;
        std::string answer;
        const char* reason;
    };
    // Three places to fail: a refused status, a body in no known audio format, and a connection
    // that ends before any audio.
    const Case cases[] = {
        {"not found", Head("HTTP/1.0 404 Not Found", {}), "404"},
        {"web page", Head("HTTP/1.0 200 OK", {"Content-Type: text/html"}) + std::string(5000, 'x'), "format"},
        {"empty", Head("ICY 200 OK", {}), "ended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptServer server([&](ServerConn& conn) { conn.Send(c.answer); });
        // A new sink per case: a shared one would keep the Stopped of earlier cases, and
        // WaitStopped would return at once.
        RecordingSink fresh;
        Make(test::NullFactory());
        engine->SetNotifyWindow(&fresh);
        ASSERT_TRUE(engine->OpenUrl(U16(server.Url())));
        ASSERT_TRUE(engine->Play());
        EXPECT_EQ(fresh.WaitStopped(), 1);
        std::u16string reason;
        ASSERT_TRUE(engine->GetStreamError(reason));
        EXPECT_NE(reason.find(U16(c.reason)), std::u16string::npos);
        // Done here and not left to TearDown, because fresh goes out of scope with the loop pass
        // and the engine still posts to it.
        DestroyPlayer(engine);
    }
}

TEST_F(StreamEngineTest, AddressesAndOptions) {
    Make(test::NullFactory());
    EXPECT_FALSE(engine->OpenUrl(u"HTTP://radio.example/"));
    EXPECT_EQ(engine->GetSourceType(), kSourceNone);
    EXPECT_FALSE(engine->OpenFile(u"http://radio.example/"));
    // Accepted without connecting, which is why a host that does not exist will do.
    EXPECT_TRUE(engine->OpenUrl(u"https://radio.example/"));
    EXPECT_EQ(engine->GetDuration(), 0);
    EXPECT_EQ(engine->GetStreamBufferFill(), 0);
    engine->Close();
    EXPECT_EQ(engine->GetStreamPhase(), kPhaseNone);

    StreamingOptions o;
    engine->GetStreamingOptions(o);
    EXPECT_EQ(o.blockCount, 32);
    EXPECT_EQ(o.prebufferCount, 16);
    o.blockCount = 1;
    EXPECT_FALSE(engine->SetStreamingOptions(o));
    o.blockCount = 8;
    // Above the block count of 8: the engine lowers it to 8, as read back below, where the
    // client's own SetPrebufferCount refuses such a value.
    o.prebufferCount = 16;
    o.useProxy = 1;
    o.proxy = u"proxy.lan:3128";
    o.userAgent = u"Agent";
    ASSERT_TRUE(engine->SetStreamingOptions(o));
    // A second object, so the values read back come from the engine.
    StreamingOptions back;
    engine->GetStreamingOptions(back);
    EXPECT_EQ(back.blockCount, 8);
    EXPECT_EQ(back.prebufferCount, 8);
    EXPECT_EQ(back.useProxy, 1);
    EXPECT_EQ(back.proxy, u"proxy.lan:3128");
    EXPECT_EQ(back.userAgent, u"Agent");
}

}  // namespace
}  // namespace tl
