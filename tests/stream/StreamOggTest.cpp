// An Ogg Vorbis radio stream from the scripted server: a chained stream (two songs, each its own
// logical stream with its own comments) announces each title once and decodes across the
// boundary exactly as Tremor decodes the same bytes.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "engine/PlayerEngine.h"
#include "sources/Formats.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/ogg/OggTestUtil.h"
#include "tests/stream/ScriptServer.h"
#include "tests/stream/StreamTestUtil.h"

namespace tl {
namespace {

using test::Head;
using test::ScriptServer;
using test::ServerConn;

TEST(StreamOgg, ChainedStreamAnnouncesEachSongOnceAndPlaysThrough) {
    test::TempDir dir("stream-ogg");
    oggtest::EncodeSpec a;
    a.seconds = 1.5;
    // The two files get different serial numbers through -s, as the logical streams of a chain
    // must, so a decoder can tell where the second song begins.
    a.oggenc = "-s 21 -a 'First Band' -t 'First Song'";
    oggtest::EncodeSpec b;
    b.seconds = 1.0;
    b.synth = "sine 660";
    b.oggenc = "-s 22 -t 'Only A Title'";
    const std::string first = oggtest::Encode(dir, "a.ogg", a);
    const std::string second = oggtest::Encode(dir, "b.ogg", b);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    test::Bytes chained = test::ReadBytes(first);
    // Putting one complete Ogg file behind the other already makes a valid chain, so no page has
    // to be rewritten.
    oggtest::Append(chained, test::ReadBytes(second));
    // Each song decoded on its own by Tremor's file layer, one after the other.
    std::vector<int16_t> reference = oggtest::TremorDecode(first);
    const std::vector<int16_t> rest = oggtest::TremorDecode(second);
    reference.insert(reference.end(), rest.begin(), rest.end());

    const std::string body(chained.begin(), chained.end());
    ScriptServer server([&](ServerConn& c) {
        c.Send(Head("HTTP/1.0 200 OK", {"Content-Type: application/ogg", "icy-name:Ogg FM"}) + body);
    });
    test::TitleSink titles;
    QueueMessageSink states;
    // The engine takes a single sink, so this one passes each message to both: one collects
    // titles, the other queues states for the loop below. RemovePending does nothing, so a request
    // to drop pending messages never reaches the queue and the test still sees the whole sequence.
    struct Both : MessageSink {
        MessageSink* x;
        MessageSink* y;
        void Post(uint32_t id, uintptr_t w, intptr_t l) override {
            x->Post(id, w, l);
            y->Post(id, w, l);
        }
        void RemovePending(uint32_t) override {}
    } both;
    both.x = &titles;
    both.y = &states;

    const std::string out = dir.Path("streamed.wav");
    {
        auto engine = CreatePlayer(test::WavFactory(out, true));
        engine->SetNotifyWindow(&both);
        ASSERT_TRUE(engine->OpenUrl(test::U16(server.Url("/ogg"))));
        ASSERT_TRUE(engine->Play());
        std::vector<int> seen;
        // The empty check comes first because back() on an empty vector is undefined. Messages
        // with other ids are taken and dropped, and the 30 seconds apply to each wait, not to the
        // whole playback.
        while (seen.empty() || seen.back() != kStopped) {
            auto m = states.Take(std::chrono::seconds(30));
            ASSERT_TRUE(m.has_value()) << "no end of playback";
            if (m->id == WM_PLAYER_STATE) {
                seen.push_back(static_cast<int>(m->wParam));
                if (m->wParam == kStopped) EXPECT_EQ(m->lParam, 0);
            }
        }
        // The boundary between the songs must not show up as a second kPreparing or kPlaying.
        EXPECT_EQ(seen, (std::vector<int>{kPreparing, kPlaying, kStopped}));
        TrackFormatInfo f;
        engine->GetFormatInfo(f);
        EXPECT_EQ(f.channels, 2);
        EXPECT_EQ(f.sampleRate, 44100);
        std::u16string title;
        // The title is asked for after the stop, so the last one announced has to outlast the
        // stream.
        ASSERT_TRUE(engine->GetStreamTitle(title));
        EXPECT_EQ(title, u"Only A Title");
        DestroyPlayer(engine);
    }
    // The second song has no artist, so its title stands alone, without the " - " that joins the
    // two parts of the first.
    EXPECT_EQ(titles.Titles(), (std::vector<std::u16string>{u"First Band - First Song", u"Only A Title"}));
    const test::WavFile wav = test::ReadWav(out);
    ASSERT_TRUE(wav.ok);
    const std::vector<int16_t> got = oggtest::ToSamples(wav.data);
    // Sample for sample, 1.5 and 1.0 seconds at 44100 Hz are roughly 110250 stereo frames. A gap,
    // an overlap or a lost packet at the boundary would shift all that follows and fail here.
    EXPECT_EQ(got, reference);
}

}  // namespace
}  // namespace tl
