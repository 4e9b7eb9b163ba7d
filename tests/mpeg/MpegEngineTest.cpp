// MPEG files through the whole engine: opening by content, format, tags and probes, playback into
// the WavFile device compared with the decoder's own output, seeking, damaged files, the
// equaliser's record and the PCM preamp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>

#include "../engine/EngineTestSupport.h"
#include "MpegTestUtil.h"
#include "sources/mpeg/MpegMeasure.h"
#include "sources/mpeg/MpegSource.h"

namespace tl {
namespace {

using mpegtest::MpegFixture;
using test::Harness;
using test::ReadWav;
using test::UniqueTempPath;
using test::WavFile;
using test::WavFactory;

StreamFormat MeasuredFormat(const std::string& path) { return mpegtest::MeasuredFormat(path, false); }

std::vector<int16_t> Samples(const WavFile& w) { return mpegtest::ToSamples(w.data); }

struct Render {
    WavFile wav;
    intptr_t stopped = -1;
};

Render Play(const std::string& path, const std::string& outName, int64_t seekMs = -1,
            const EqualizerSettings* eq = nullptr, bool scan = false) {
    const std::string out = UniqueTempPath(outName);
    Harness h(WavFactory(out, true));
    if (scan) {
        OutputOptions o = h.Options();
        o.scanCompletely = 1;
        EXPECT_TRUE(h.engine().SetOutputOptions(o));
    }
    if (eq) h.engine().SetEqualizer(*eq);
    EXPECT_TRUE(h.Open(path)) << path;
    if (seekMs >= 0) EXPECT_TRUE(h.engine().Seek(seekMs));
    EXPECT_TRUE(h.engine().Play());
    Render r;
    r.stopped = h.WaitStopped();
    r.wav = ReadWav(out);
    return r;
}

TEST(MpegEngine, OpensByContentAndReportsTheFormat) {
    const struct {
        const char* file;
        TrackFormatInfo info;   // version, layer, channels, rate, kbps, duration ms
    } cases[] = {
        {"cbr128.mp3", {1, 3, 2, 44100, 128, 1071}},      // 41 * 1152 samples
        {"vbr.mp3", {1, 3, 2, 44100, 111, 1044}},         // Xing: 40 frames
        {"mpeg2-22k.mp3", {2, 3, 1, 22050, 32, 1071}},
        {"mpeg25-8k.mp3", {3, 3, 1, 8000, 16, 1224}},     // Xing missed, bit rate changes: all 17 walked
        {"layer2.mp2", {1, 2, 2, 44100, 96, 1018}},
        {"id3v2.mp3", {1, 3, 2, 44100, 64, 574}},         // 22 frames between the tags
        {"riff-wave.wav", {1, 3, 2, 44100, 64, 548}},     // MPEG comes before WAV
    };
    Harness h(test::NullFactory());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(h.Open(MpegFixture(c.file)));
        EXPECT_EQ(h.engine().GetSourceType(), kSourceMpeg);
        TrackFormatInfo info{};
        h.engine().GetFormatInfo(info);
        EXPECT_EQ(info.version, c.info.version);
        EXPECT_EQ(info.layer, c.info.layer);
        EXPECT_EQ(info.channels, c.info.channels);
        EXPECT_EQ(info.sampleRate, c.info.sampleRate);
        EXPECT_EQ(info.kbps, c.info.kbps);
        EXPECT_EQ(info.durationMs, c.info.durationMs);
    }
    // With scanCompletely the exact length: 17 frames of 576 at 8000 Hz.
    OutputOptions o = h.Options();
    o.scanCompletely = 1;
    ASSERT_TRUE(h.engine().SetOutputOptions(o));
    ASSERT_TRUE(h.Open(MpegFixture("mpeg25-8k.mp3")));
    EXPECT_EQ(h.engine().GetDuration(), 1224);
    // A PCM WAV is still the WAV source's.
    const std::string wav = UniqueTempPath("pcm.wav");
    test::WriteBytes(wav, test::PcmWav(2, 44100, 16, test::Sine16(2, 44100, 4410, 440)));
    ASSERT_TRUE(h.Open(wav));
    EXPECT_EQ(h.engine().GetSourceType(), kSourceWav);
}

TEST(MpegEngine, TagsProbesAndGenres) {
    Harness h(test::NullFactory());
    PlayerEngine& e = h.engine();
    TrackTagInfo tags;
    EXPECT_FALSE(e.GetTags(tags));   // nothing open
    ASSERT_TRUE(h.Open(MpegFixture("id3v2.mp3")));
    ASSERT_TRUE(e.GetTags(tags));
    EXPECT_EQ(std::u16string(tags.title), u"Front Tagged");
    EXPECT_EQ(std::u16string(tags.genre), u"Jazz");
    ASSERT_TRUE(h.Open(MpegFixture("cbr128.mp3")));
    EXPECT_FALSE(e.GetTags(tags));   // no ID3v1 tag

    TrackTagInfo other;
    EXPECT_TRUE(e.ReadFileTags(mpegtest::U16(MpegFixture("id3v2.mp3")), other));
    EXPECT_EQ(other.track, 3);
    // A WAV file ending in "TAG..." is not an MPEG file, so its bytes are not read as a tag.
    test::Bytes wavBytes = test::PcmWav(1, 8000, 16, test::Sine16(1, 8000, 800, 440));
    std::vector<uint8_t> fake(128, ' ');
    fake[0] = 'T', fake[1] = 'A', fake[2] = 'G';
    wavBytes.insert(wavBytes.end(), fake.begin(), fake.end());
    const std::string wav = UniqueTempPath("tagged.wav");
    test::WriteBytes(wav, wavBytes);
    EXPECT_FALSE(e.ReadFileTags(mpegtest::U16(wav), other));
    ASSERT_TRUE(h.Open(wav));
    EXPECT_FALSE(e.GetTags(tags));

    EXPECT_TRUE(e.IsPlayableFile(mpegtest::U16(MpegFixture("layer2.mp2"))));
    EXPECT_TRUE(e.IsPlayableFile(mpegtest::U16(wav)));
    const std::string text = UniqueTempPath("notes.txt");
    test::WriteBytes(text, test::Bytes(5000, 'x'));
    EXPECT_FALSE(e.IsPlayableFile(mpegtest::U16(text)));
    EXPECT_FALSE(e.IsPlayableFile(mpegtest::U16(UniqueTempPath("missing.mp3"))));

    char16_t name[23] = u"untouched";
    e.GenreName(200, name);
    EXPECT_EQ(std::u16string(name), u"untouched");
    e.GenreName(67, name);
    EXPECT_EQ(std::u16string(name), u"Psychadelic");
}

// The engine's output is exactly what the decoder gives (which matches ffmpeg, see MpegDecodeTest).
TEST(MpegEngine, PlaysEveryFrameToTheDevice) {
    for (const char* file : {"cbr128.mp3", "mpeg2-22k.mp3", "mpeg25-8k.mp3", "layer2.mp2", "id3v2.mp3", "riff-wave.wav"}) {
        SCOPED_TRACE(file);
        const std::string path = MpegFixture(file);
        const StreamFormat f = MeasuredFormat(path);
        const Render r = Play(path, "play.wav");
        EXPECT_EQ(r.stopped, 0);
        ASSERT_TRUE(r.wav.ok);
        EXPECT_EQ(r.wav.channels, f.channels);
        EXPECT_EQ(r.wav.rate, f.sampleRate);
        EXPECT_EQ(Samples(r.wav), mpegtest::DecodeFresh(test::ReadBytes(path), f));
    }
}

// A seek lands on the frame that holds the wanted time, with or without scanCompletely, and what
// plays from there is exactly what playing the whole file gives from that frame's first sample on:
// the frames decoded before it to fill the bit reservoir and the filters leave no trace.
TEST(MpegEngine, SeekPlaysWhatTheWholeFilePlaysFromThatFrame) {
    EqualizerSettings eq;
    eq.enabled = 1;
    eq.bands[3] = 10;
    eq.preamp = 40;
    for (const char* file : {"cbr48k.mp3", "vbr.mp3", "id3v2.mp3", "mpeg2-22k.mp3", "layer2.mp2"}) {
        const std::string path = MpegFixture(file);
        const StreamFormat f = MeasuredFormat(path);
        const auto whole = mpegtest::DecodeFresh(test::ReadBytes(path), f, eq);
        const int64_t frameMs = int64_t{f.samplesPerFrame} * 1000 / f.sampleRate;
        for (const int64_t ms : {int64_t{0}, frameMs - 1, frameMs + 1, int64_t{250}, int64_t{500}}) {
            for (bool scan : {false, true}) {
                SCOPED_TRACE(testing::Message() << file << " " << ms << (scan ? " scan" : " estimate"));
                const Render r = Play(path, "seek.wav", ms, &eq, scan);
                EXPECT_EQ(r.stopped, 0);
                const int64_t frame = ms * f.sampleRate / 1000 / f.samplesPerFrame;
                const size_t from = static_cast<size_t>(frame * f.samplesPerFrame * f.channels);
                ASSERT_LT(from, whole.size());
                EXPECT_EQ(Samples(r.wav), std::vector<int16_t>(whole.begin() + static_cast<long>(from), whole.end()));
            }
        }
    }
}

// Every frame of cbr48k.mp3 is 384 bytes long. The source reads from a few frames before the one
// it lands on (the Layer III frame before it needs up to 511 bytes of main data from the frames
// before that: two frames here) and answers with the landed frame's first sample.
TEST(MpegEngine, MpegSourceSeekPositionsTheFile) {
    PlaybackCore core(test::NullFactory());
    MpegDecoderHolder holder;
    MpegSource source(core, holder);
    ASSERT_TRUE(source.Open(mpegtest::U16(MpegFixture("cbr48k.mp3"))));
    const struct { int64_t ms; int64_t frame, readFrom; } cases[] = {
        {0, 0, 0}, {23, 0, 0}, {24, 1, 0}, {48, 2, 0}, {72, 3, 0}, {96, 4, 384}, {917, 38, 35 * 384},
    };
    for (bool scan : {false, true}) {
        core.options.scanCompletely = scan ? 1 : 0;
        ASSERT_TRUE(source.Open(mpegtest::U16(MpegFixture("cbr48k.mp3"))));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.ms << (scan ? " scan" : " estimate"));
            const std::optional<int64_t> landed = source.Seek(c.ms * 48);
            ASSERT_TRUE(landed.has_value());
            EXPECT_EQ(core.file.Seek(0, FileReader::kCurrent), c.readFrom);
            EXPECT_EQ(*landed, c.frame * 1152);
            // The source leaves the engine's seek state alone: the engine owns it.
            EXPECT_FALSE(core.seekPending.load());
            EXPECT_EQ(core.positionBase.load(), 0);
        }
        // Past the last frame: nothing, and the file stays where it was.
        core.file.Seek(1000, FileReader::kBegin);
        EXPECT_FALSE(source.Seek(60000 * 48).has_value());
        EXPECT_EQ(core.file.Seek(0, FileReader::kCurrent), 1000);
    }
}

// Real frames inside an ID3v2 tag in front and inside an APE tag behind are never played: what
// plays is exactly the audio between the tags.
TEST(MpegEngine, FramesInsideTagsAreNotPlayed) {
    const std::string path = MpegFixture("cbr128.mp3");
    const auto audio = test::ReadBytes(path);
    const StreamFormat f = MeasuredFormat(path);
    const std::vector<uint8_t> frames(audio.begin() + 5000, audio.begin() + 5000 + 3 * 418);
    std::vector<uint8_t> file = {'I', 'D', '3', 3, 0, 0, 0, 0};
    file.push_back(static_cast<uint8_t>(frames.size() >> 7));
    file.push_back(static_cast<uint8_t>(frames.size() & 0x7F));
    file.insert(file.end(), frames.begin(), frames.end());
    file.insert(file.end(), audio.begin(), audio.end());
    std::vector<uint8_t> ape(32, 0);
    std::memcpy(ape.data(), "APETAGEX", 8);
    const auto apeSize = static_cast<uint32_t>(frames.size() + 32);
    for (int i = 0; i < 4; ++i) ape[12 + i] = static_cast<uint8_t>(apeSize >> (8 * i));
    file.insert(file.end(), frames.begin(), frames.end());
    file.insert(file.end(), ape.begin(), ape.end());
    const std::string tagged = UniqueTempPath("tagged-frames.mp3");
    test::WriteBytes(tagged, file);
    for (bool scan : {false, true}) {
        SCOPED_TRACE(scan ? "scan" : "estimate");
        const Render r = Play(tagged, "tagged-frames.wav", -1, nullptr, scan);
        EXPECT_EQ(r.stopped, 0);
        EXPECT_EQ(Samples(r.wav), mpegtest::DecodeFresh(audio, f));
    }
}

// A variable-bit-rate file without a Xing or VBRI header whose first frames keep one bit rate is
// measured as constant; the first seek walks every frame and puts the exact length in place.
TEST(MpegEngine, FirstSeekCorrectsAGuessedLength) {
    const uint8_t at128k[4] = {0xFF, 0xFB, 0x90, 0x64};   // 417 bytes
    const uint8_t at320k[4] = {0xFF, 0xFB, 0xE0, 0x64};   // 1044 bytes
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 140; ++i) {
        const uint8_t* h = i < 40 ? at128k : at320k;
        const size_t start = bytes.size();
        bytes.resize(start + (i < 40 ? 417 : 1044), 0);
        std::memcpy(bytes.data() + start, h, 4);
    }
    const std::string path = UniqueTempPath("late-vbr.mp3");
    test::WriteBytes(path, bytes);
    PlaybackCore core(test::NullFactory());
    MpegDecoderHolder holder;
    MpegSource source(core, holder);
    ASSERT_TRUE(source.Open(mpegtest::U16(path)));
    EXPECT_EQ(core.totalSamples, 290 * 1152);   // (40 * 417 + 100 * 1044) / 417.96 = 289.7
    const std::optional<int64_t> landed = source.Seek(1000 * core.format.sampleRate / 1000);
    ASSERT_TRUE(landed.has_value());
    EXPECT_EQ(core.totalSamples, 140 * 1152);
    EXPECT_EQ(*landed, 38 * 1152);
}

TEST(MpegEngine, DamagedAndTruncatedFilesPlayToTheirEnd) {
    const std::string path = MpegFixture("cbr128.mp3");
    const auto bytes = test::ReadBytes(path);
    const StreamFormat f = MeasuredFormat(path);

    auto damaged = bytes;
    std::mt19937 rng(3);
    for (size_t i = 9000; i < 9500; ++i) damaged[i] = static_cast<uint8_t>(rng());
    const std::string dpath = UniqueTempPath("damaged.mp3");
    test::WriteBytes(dpath, damaged);
    Render r = Play(dpath, "damaged-out.wav");
    EXPECT_EQ(r.stopped, 0);
    EXPECT_EQ(Samples(r.wav), mpegtest::DecodeFresh(damaged, f));
    EXPECT_GT(r.wav.data.size(), size_t(35) * 1152 * 4);

    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 25 * 417 + 100);
    const std::string cpath = UniqueTempPath("cut.mp3");
    test::WriteBytes(cpath, cut);
    r = Play(cpath, "cut-out.wav");
    EXPECT_EQ(r.stopped, 0);
    EXPECT_EQ(r.wav.data.size(), size_t(25) * 1152 * 4);
}

// A file the probe accepts ("ID3" in front) whose scan never confirms a second frame has no
// format to open the device with: it is refused, and the next source kind gets its turn.
TEST(MpegEngine, ScanWithoutASecondFrameRefusesTheFile) {
    std::vector<uint8_t> bytes = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
    const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x64};
    bytes.insert(bytes.end(), header, header + 4);
    bytes.resize(bytes.size() + 413 + 50, 0);
    const std::string path = UniqueTempPath("one-frame.mp3");
    test::WriteBytes(path, bytes);
    Harness h(test::NullFactory());
    OutputOptions o = h.Options();
    o.scanCompletely = 1;
    ASSERT_TRUE(h.engine().SetOutputOptions(o));
    EXPECT_FALSE(h.Open(path));
    EXPECT_EQ(h.engine().GetSourceType(), kSourceNone);
    EXPECT_EQ(h.engine().GetDuration(), 0);
}

TEST(MpegEngine, NoDecoderEndsRunWithAnError) {
    PlaybackCore core(test::NullFactory());
    MpegDecoderHolder holder([] { return std::unique_ptr<MpegDecoder>(); });
    MpegSource source(core, holder);
    ASSERT_TRUE(source.Open(mpegtest::U16(MpegFixture("cbr128.mp3"))));
    source.PrepareRun();
    EXPECT_FALSE(holder.HasDecoder());
    EXPECT_EQ(source.Run(), kRunError);
}

TEST(MpegEngine, EqualizerRecordAndPcmPreamp) {
    Harness h(test::NullFactory());
    EqualizerSettings got;
    h.engine().GetEqualizer(got);
    EXPECT_EQ(got.enabled, 0);
    EXPECT_EQ(got.preamp, 31);
    EqualizerSettings s;
    s.enabled = 1;
    s.preamp = 62;
    s.bands[4] = 5;
    h.engine().SetEqualizer(s);
    h.engine().GetEqualizer(got);
    EXPECT_EQ(std::memcmp(&got, &s, sizeof s), 0);

    // The WAV source takes only the preamp: 62 gives 25/256.
    const test::Bytes pcm = test::Sine16(2, 22050, 22050, 300, 20000);
    const std::string wav = UniqueTempPath("preamp.wav");
    test::WriteBytes(wav, test::PcmWav(2, 22050, 16, pcm));
    EqualizerSettings neutral;
    neutral.enabled = 1;
    for (const EqualizerSettings& eq : {s, neutral}) {
        const Render r = Play(wav, "preamp-out.wav", -1, &eq);
        const auto in = mpegtest::ToSamples(pcm);
        const auto out = Samples(r.wav);
        ASSERT_EQ(out.size(), in.size());
        const int gain = eq.preamp == 62 ? 25 : 256;
        for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], (int64_t{in[i]} * gain) >> 8) << i;
    }

    // MPEG: preamp 62 lowers the decoded sound by about 19.4 dB.
    const Render plain = Play(MpegFixture("cbr128.mp3"), "eq-plain.wav");
    const Render cut = Play(MpegFixture("cbr128.mp3"), "eq-cut.wav", -1, &s);
    auto rms = [](const std::vector<int16_t>& v) {
        double sq = 0;
        for (int16_t x : v) sq += double(x) * x;
        return std::sqrt(sq / double(v.size()));
    };
    EXPECT_NEAR(20 * std::log10(rms(Samples(cut.wav)) / rms(Samples(plain.wav))), -19.4, 1.0);
}

}  // namespace
}  // namespace tl
