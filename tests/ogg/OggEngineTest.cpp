// Ogg Vorbis files through the whole engine: format and length, tags by path and of the open file,
// probes, playback into the WavFile device compared with a bare Tremor decode of the same file
// (the last, partly filled buffer included), seeking to the sample, and damaged files.
#include <gtest/gtest.h>

#include <random>

#include "../engine/EngineTestSupport.h"
#include "OggTestUtil.h"

namespace tl {
namespace {

using oggtest::Encode;
using oggtest::EncodeSpec;
using test::Bytes;
using test::Harness;
using test::ReadBytes;
using test::U16;
using test::UniqueTempPath;
using test::WriteBytes;

// The defaults mark what has not happened. positionAfterSeek stays -1 when Play was called without
// a seek, and stopped is replaced once WaitStopped returns.
struct Render {
    std::vector<int16_t> pcm;
    intptr_t stopped = -1;
    int64_t positionAfterSeek = -1;
};

// Each call runs its own Harness with its own output file, so two renders never share samples. A
// negative seekMs means no seek. The seek comes before playback starts, so the WAV then holds only
// what follows the target. Failures are recorded with EXPECT, so the caller still gets a result to
// compare.
Render Play(const std::string& path, int64_t seekMs = -1) {
    const std::string out = UniqueTempPath("ogg-render.wav");
    Harness h(test::WavFactory(out, true));
    Render r;
    EXPECT_TRUE(h.Open(path)) << path;
    if (seekMs >= 0) {
        EXPECT_TRUE(h.engine().Seek(seekMs));
        r.positionAfterSeek = h.engine().GetPosition();
    }
    EXPECT_TRUE(h.engine().Play());
    r.stopped = h.WaitStopped();
    // Read after WaitStopped, because the comparison needs the samples of the whole run, down to
    // the last buffer.
    r.pcm = oggtest::ToSamples(test::ReadWav(out).data);
    return r;
}

// The encoded files are made once and shared by all tests of the suite. Tests must leave them
// unchanged and put altered copies under other names.
class OggEngine : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<test::TempDir>("oggengine");
        EncodeSpec s;
        // At 44100 Hz this is 110250 frames, the count the format test expects.
        s.seconds = 2.5;
        s.synth = "pinknoise pinknoise";
        s.oggenc = "-a Band -t Song -N 4";
        stereo_ = Encode(*dir_, "stereo.ogg", s);
        EncodeSpec m;
        // At 22050 Hz this is 27209.7 frames; the format test expects 27210.
        m.seconds = 1.234;
        m.rate = 22050;
        m.channels = 1;
        m.oggenc = "-b 64";
        mono_ = Encode(*dir_, "mono.ogg", m);
        EncodeSpec t;
        t.seconds = 0.03;   // far less than one device buffer
        tiny_ = Encode(*dir_, "tiny.ogg", t);
    }
    // dir_ is static, so without this reset the directory object would live until the program
    // exits.
    static void TearDownTestSuite() { dir_.reset(); }
    // Files land in the shared directory, so reusing a name such as stereo.ogg would replace the
    // input of other tests. A failed write is recorded, and the path is returned all the same.
    static std::string Write(const std::string& name, const Bytes& b) {
        const std::string p = dir_->Path(name);
        EXPECT_TRUE(WriteBytes(p, b));
        return p;
    }
    static inline std::unique_ptr<test::TempDir> dir_;
    static inline std::string stereo_, mono_, tiny_;
};

TEST_F(OggEngine, OpensAndReportsTheFormat) {
    Harness h(test::NullFactory());
    const struct {
        std::string path;
        int channels, rate;
        int64_t frames;
    } cases[] = {{stereo_, 2, 44100, 110250}, {mono_, 1, 22050, 27210}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The same engine opens one file after the other, so the second round also checks that
        // nothing of the first format lingers.
        ASSERT_TRUE(h.Open(c.path));
        EXPECT_EQ(h.engine().GetSourceType(), kSourceOgg);
        TrackFormatInfo info{};
        h.engine().GetFormatInfo(info);
        EXPECT_EQ(info.version, 0);
        EXPECT_EQ(info.layer, 0);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.sampleRate, c.rate);
        // Whole milliseconds, rounded down: 110250 frames give 2500, and 27210 frames at 22050 Hz
        // give 1234.
        EXPECT_EQ(info.durationMs, c.frames * 1000 / c.rate);
        EXPECT_GT(info.kbps, 0);
    }
    TrackFormatInfo info{};
    ASSERT_TRUE(h.Open(mono_));
    h.engine().GetFormatInfo(info);
    EXPECT_EQ(info.kbps, 64);   // the nominal rate oggenc was given
}

TEST_F(OggEngine, NominalBitRateZeroShowsZeroAndPlays) {
    // A negative rate must be shown as 0 too, not passed on as a negative number.
    for (int32_t nominal : {0, -1}) {
        SCOPED_TRACE(nominal);
        const std::string p = Write("nominal" + std::to_string(nominal) + ".ogg",
                                    oggtest::WithNominalBitrate(ReadBytes(mono_), nominal));
        Harness h(test::NullFactory());
        ASSERT_TRUE(h.Open(p));
        TrackFormatInfo info{};
        h.engine().GetFormatInfo(info);
        EXPECT_EQ(info.kbps, 0);
        // Play uses a second engine while h still has the same file open.
        const Render r = Play(p);
        EXPECT_EQ(r.stopped, 0);
        // The reference is the unedited file: only a header field differs, so the samples must be
        // identical.
        EXPECT_EQ(r.pcm, oggtest::TremorDecode(mono_));
    }
}

TEST_F(OggEngine, PlaysEverySampleIncludingThePartialLastBuffer) {
    for (const std::string& path : {stereo_, mono_, tiny_}) {
        SCOPED_TRACE(path);
        const std::vector<int16_t> ref = oggtest::TremorDecode(path);
        // TremorDecode returns nothing when it cannot open a file, and two empty vectors would
        // compare equal and prove nothing.
        ASSERT_FALSE(ref.empty());
        const Render r = Play(path);
        EXPECT_EQ(r.stopped, 0);
        // Checked apart from the contents, so a dropped last buffer shows up as a plain difference
        // in counts.
        EXPECT_EQ(r.pcm.size(), ref.size());
        EXPECT_EQ(r.pcm, ref);
    }
}

TEST_F(OggEngine, SeekLandsOnTheSample) {
    int channels = 0;
    long rate = 0;
    const std::vector<int16_t> ref = oggtest::TremorDecode(stereo_, &channels, &rate);
    for (int64_t ms : {1, 777, 1500, 2400}) {
        SCOPED_TRACE(ms);
        const Render r = Play(stereo_, ms);
        EXPECT_EQ(r.stopped, 0);
        // Truncated to a whole frame: 777 ms at 44100 Hz is 34265.7, so playback must start at
        // frame 34265.
        const int64_t frame = static_cast<int64_t>(static_cast<double>(rate) * ms * 0.001);
        // The position may be off by one, as whole frames and whole milliseconds do not line up:
        // frame 34265 lies at 776.98 ms.
        EXPECT_NEAR(static_cast<double>(r.positionAfterSeek), static_cast<double>(ms), 1.0);
        // Samples are interleaved, so a frame index is multiplied by the channel count: frame
        // 34265 of the stereo file starts at sample 68530.
        const std::vector<int16_t> tail(ref.begin() + frame * channels, ref.end());
        EXPECT_EQ(r.pcm, tail);
    }
}

TEST_F(OggEngine, SeekFailsCleanlyPastTheEndAndRewindReplaysFromTheStart) {
    const std::string out = UniqueTempPath("ogg-replay.wav");
    Harness h(test::WavFactory(out, true));
    ASSERT_TRUE(h.Open(mono_));
    EXPECT_FALSE(h.engine().Seek(h.engine().GetDuration() + 10));
    // A refused seek must leave the position where it was.
    EXPECT_EQ(h.engine().GetPosition(), 0);
    ASSERT_TRUE(h.engine().Play());
    ASSERT_EQ(h.WaitStopped(), 0);
    // A second play after the end starts from the beginning again.
    h.ClearLog();
    ASSERT_TRUE(h.engine().Play());
    ASSERT_EQ(h.WaitStopped(), 0);
    const std::vector<int16_t> ref = oggtest::TremorDecode(mono_);
    // Both plays go into the same WAV file, so it must hold the whole decode twice, back to back.
    std::vector<int16_t> twice = ref;
    twice.insert(twice.end(), ref.begin(), ref.end());
    EXPECT_EQ(oggtest::ToSamples(test::ReadWav(out).data), twice);
}

TEST_F(OggEngine, TagsByPathAndOfTheOpenFile) {
    // One comment set covers several reading rules: names match in either case, the later ARTIST
    // wins, a space before the equals sign makes ALBUM unknown, 70 letters are cut to 63, and a
    // stray 0x80 byte ends the value.
    const std::string tagged = Write(
        "tagged.ogg", oggtest::WithComments(ReadBytes(mono_), {"title=Lower Case", "ARTIST=First", "ARTIST=Second",
                                                                "ALBUM =Spaced", "TRACKNUMBER=3/12", "DATE=2001",
                                                                "GENRE=" + std::string(70, 'g'), "COMMENT=ok\x80no"}));
    Harness h(test::NullFactory());
    PlayerEngine& e = h.engine();
    EXPECT_TRUE(e.IsPlayableFile(U16(tagged)));
    TrackTagInfo byPath;
    // Preset to a year other than the one in DATE, so the check below shows that the field is left
    // alone.
    byPath.year = 1990;
    ASSERT_TRUE(e.ReadFileTags(U16(tagged), byPath));
    EXPECT_EQ(std::u16string(byPath.title), u"Lower Case");
    EXPECT_EQ(std::u16string(byPath.artist), u"Second");
    EXPECT_EQ(std::u16string(byPath.album), u"");
    EXPECT_EQ(std::u16string(byPath.genre), std::u16string(63, u'g'));
    EXPECT_EQ(std::u16string(byPath.comment), u"ok");
    EXPECT_EQ(byPath.track, 3);
    EXPECT_EQ(byPath.year, 1990);

    ASSERT_TRUE(h.Open(tagged));
    // The open file answers the same every time it is asked.
    for (int i = 0; i < 2; ++i) {
        // A fresh record each round, so the second answer cannot be a leftover of the first.
        TrackTagInfo open;
        ASSERT_TRUE(e.GetTags(open));
        EXPECT_EQ(std::u16string(open.title), u"Lower Case");
        EXPECT_EQ(std::u16string(open.artist), u"Second");
        EXPECT_EQ(open.track, 3);
    }
    // The rewritten file still plays every sample.
    EXPECT_EQ(Play(tagged).pcm, oggtest::TremorDecode(mono_));
}

TEST_F(OggEngine, BrokenFilesFailOrPlayWhatTheyCan) {
    const Bytes good = ReadBytes(stereo_);
    const std::vector<int16_t> ref = oggtest::TremorDecode(stereo_);
    Harness h(test::NullFactory());
    PlayerEngine& e = h.engine();

    // Refused outright: nothing Ogg Vorbis to play, and no tags.
    Bytes notVorbis = Bytes(good.begin(), good.begin() + 4);   // "OggS" and nothing else
    // The fixed seed yields the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    // Starts with the Ogg capture pattern, so a check of the first four bytes alone would accept
    // it.
    Bytes garbage = {'O', 'g', 'g', 'S'};
    for (int i = 0; i < 20000; ++i) garbage.push_back(static_cast<uint8_t>(rng()));
    const struct {
        const char* name;
        Bytes bytes;
    } refused[] = {
        {"empty.ogg", {}},
        {"magic-only.ogg", notVorbis},
        {"headers-cut.ogg", Bytes(good.begin(), good.begin() + 2000)},
        {"garbage.ogg", garbage},
        {"other-stream.ogg", oggtest::PagesOf(3, {Bytes{'h', 'i'}, Bytes(500, 2)})},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const std::string p = Write(c.name, c.bytes);
        EXPECT_FALSE(h.Open(p));
        EXPECT_FALSE(e.IsPlayableFile(U16(p)));
        TrackTagInfo t;
        // A marker that must survive: a failed read may not touch the caller's record.
        t.title[0] = u'k';
        EXPECT_FALSE(e.ReadFileTags(U16(p), t));
        EXPECT_EQ(t.title[0], u'k');   // untouched
    }

    // Cut in the middle: plays the part that is there.
    const std::string cut = Write("cut.ogg", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
    const Render rc = Play(cut);
    EXPECT_GE(rc.stopped, 0);
    // ASSERT, because the comparison below reads a quarter of the reference length from rc.pcm and
    // must not run past its end.
    ASSERT_GT(rc.pcm.size(), ref.size() / 4);
    // Only the first quarter is compared, since half the bytes need not hold exactly half the
    // samples.
    EXPECT_TRUE(std::equal(rc.pcm.begin(), rc.pcm.begin() + static_cast<long>(ref.size() / 4), ref.begin()));

    // A few bytes flipped in one page: that page is lost, playback goes on past it to the end.
    Bytes flipped = good;
    // XOR with a nonzero value is sure to change each of the eight bytes, which overwriting with a
    // constant would not be.
    for (size_t i = good.size() / 2; i < good.size() / 2 + 8; ++i) flipped[i] ^= 0x5A;
    const Render rf = Play(Write("flipped.ogg", flipped));
    EXPECT_EQ(rf.stopped, 0);
    EXPECT_GT(rf.pcm.size(), ref.size() * 8 / 10);
    // The lost page may only shorten the output; nothing is put in its place.
    EXPECT_LE(rf.pcm.size(), ref.size());
    EXPECT_TRUE(std::equal(rf.pcm.begin(), rf.pcm.begin() + static_cast<long>(ref.size() / 4), ref.begin()));

    // A long stretch of garbage: Tremor's file layer may take the file for shorter than it is;
    // playback gives what it decodes and ends.
    Bytes damaged = good;
    for (size_t i = good.size() / 3; i < good.size() / 3 + 3000; ++i) damaged[i] = static_cast<uint8_t>(rng());
    const std::string damagedPath = Write("damaged.ogg", damaged);
    const Render rd = Play(damagedPath);
    EXPECT_GE(rd.stopped, 0);
    EXPECT_GT(rd.pcm.size(), ref.size() / 8);
    // Compared with Tremor's decode of the damaged file, not of the good one, because Tremor
    // itself may stop early here.
    EXPECT_EQ(rd.pcm, oggtest::TremorDecode(damagedPath));
}

}  // namespace
}  // namespace tl
