// Length and seek accuracy against an independent decoder. Files of a little over a minute are
// made at test time with sox and lame (constant and variable bit rate, with and without a Xing
// frame), some wrapped in tags written here: an ID3v2 tag holding a 600 KB "picture" full of
// valid-looking frame headers, an ID3v2.4 tag with a footer followed by a second tag, an APE tag
// and an ID3v1 tag at the end. ffmpeg decodes each file whole; the engine seeks to 60 s and plays
// into the WavFile device, and cross-correlation finds where its first samples lie in ffmpeg's
// decode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "../engine/EngineTestSupport.h"
#include "MpegTestUtil.h"

namespace tl {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
using Bytes = std::vector<uint8_t>;

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kSeconds = 62;
constexpr int64_t kFrame = 1152;

Bytes Syncsafe(uint32_t n) {
    return {uint8_t((n >> 21) & 0x7F), uint8_t((n >> 14) & 0x7F), uint8_t((n >> 7) & 0x7F), uint8_t(n & 0x7F)};
}

Bytes Be32(uint32_t n) { return {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)}; }
Bytes Le32(uint32_t n) { return {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}; }

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }
void Append(Bytes& to, const char* text) { to.insert(to.end(), text, text + std::strlen(text)); }

// An ID3v2.3 tag with one APIC frame of `pictureBytes`: random bytes with runs of valid MPEG-1
// Layer III headers at their frame spacing (what a search that ignored the tag would lock on to).
Bytes PictureTag(size_t pictureBytes) {
    std::mt19937 rng(7);
    Bytes picture(pictureBytes);
    for (auto& b : picture) b = static_cast<uint8_t>(rng());
    const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x64};   // 128 kbit/s, 44100 Hz, 417 bytes
    for (size_t run = 1000; run + 40 * 417 < pictureBytes; run += 50000)
        for (size_t at = run; at < run + 40 * 417; at += 417) std::memcpy(picture.data() + at, header, 4);
    Bytes frame;
    Append(frame, "\x03image/jpeg");
    frame.push_back(0);
    frame.push_back(3);   // front cover
    Append(frame, "cover");
    frame.push_back(0);
    Append(frame, picture);
    Bytes tag;
    Append(tag, "ID3");
    Append(tag, Bytes{3, 0, 0});
    Bytes body;
    Append(body, "APIC");
    Append(body, Be32(static_cast<uint32_t>(frame.size())));
    Append(body, Bytes{0, 0});
    Append(body, frame);
    Append(tag, Syncsafe(static_cast<uint32_t>(body.size())));
    Append(tag, body);
    return tag;
}

// An ID3v2.4 tag with a title frame and 200 zero bytes, and its footer.
Bytes TagWithFooter() {
    Bytes body;
    Append(body, "TIT2");
    Append(body, Syncsafe(6));
    Append(body, Bytes{0, 0, 3});
    Append(body, "Title");
    body.resize(body.size() + 200, 0);
    Bytes tag;
    Append(tag, "ID3");
    Append(tag, Bytes{4, 0, 0x10});
    Append(tag, Syncsafe(static_cast<uint32_t>(body.size())));
    Append(tag, body);
    Append(tag, "3DI");
    Append(tag, Bytes{4, 0, 0x10});
    Append(tag, Syncsafe(static_cast<uint32_t>(body.size())));
    return tag;
}

// A plain ID3v2.3 tag of `bytes` zero bytes after its header.
Bytes PaddingTag(uint32_t bytes) {
    Bytes tag;
    Append(tag, "ID3");
    Append(tag, Bytes{3, 0, 0});
    Append(tag, Syncsafe(bytes));
    tag.resize(tag.size() + bytes, 0);
    return tag;
}

// An APE tag with header and footer, one item holding frame-like bytes.
Bytes ApeTag() {
    Bytes item;
    Bytes value(300);
    for (size_t i = 0; i + 4 <= value.size(); i += 4) std::memcpy(value.data() + i, "\xFF\xFB\x90\x64", 4);
    Append(item, Le32(static_cast<uint32_t>(value.size())));
    Append(item, Le32(2));   // binary
    Append(item, "Cover Art (Front)");
    item.push_back(0);
    Append(item, value);
    auto block = [&](uint32_t flags) {
        Bytes b;
        Append(b, "APETAGEX");
        Append(b, Le32(2000));
        Append(b, Le32(static_cast<uint32_t>(item.size() + 32)));
        Append(b, Le32(1));
        Append(b, Le32(flags));
        b.resize(b.size() + 8, 0);
        return b;
    };
    Bytes tag = block(0xA0000000u);   // header: has a header, this is it
    Append(tag, item);
    Append(tag, block(0x80000000u));   // footer
    return tag;
}

Bytes Id3v1Tag() {
    Bytes tag(128, 0);
    std::memcpy(tag.data(), "TAG", 3);
    std::memcpy(tag.data() + 3, "Tail", 4);
    tag[127] = 8;
    return tag;
}

// Samples ffmpeg leaves out at the start, in our timeline: the LAME "Info"/"Xing" frame (which
// we decode as a silent frame) and the encoder delay plus the decoder's 529 samples that ffmpeg
// drops when the LAME tag gives the delay. Without that frame ffmpeg drops nothing.
int64_t FfmpegStartInOurTimeline(const Bytes& lameOutput) {
    static const char* tags[] = {"Xing", "Info"};
    for (const char* t : tags) {
        const size_t at = 4 + 32;   // MPEG-1 stereo side information
        if (lameOutput.size() > at + 160 && std::memcmp(lameOutput.data() + at, t, 4) == 0) {
            const uint8_t* lame = lameOutput.data() + at + 120;
            EXPECT_EQ(std::memcmp(lame, "LAME", 4), 0);
            const int delay = (lame[21] << 4) | (lame[22] >> 4);
            return kFrame + delay + 529;
        }
    }
    return 0;
}

struct Fixture {
    std::string name;
    std::string path;
    int64_t ffmpegStart = 0;   // our sample index of ffmpeg's first sample
    std::vector<int16_t> reference;
};

class MpegSeekAccuracy : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        const std::string src = dir_->Path("src.wav");
        // Noise is never like itself at another lag, so the correlation peak is sharp and single.
        ASSERT_EQ(std::system(("sox -n -r 44100 -b 16 -c 2 '" + src + "' synth " + std::to_string(kSeconds) +
                               " pinknoise pinknoise vol 0.3 2>/dev/null").c_str()), 0);
        struct Recipe { const char* name; const char* lame; Bytes head; Bytes tail; };
        Bytes twoTags = TagWithFooter();
        Append(twoTags, PaddingTag(1000));
        Bytes apeAndV1 = ApeTag();
        Append(apeAndV1, Id3v1Tag());
        const Recipe recipes[] = {
            {"cbr", "-b 128", {}, {}},
            {"cbr-picture", "-b 128", PictureTag(600 * 1024), Id3v1Tag()},
            {"vbr-xing", "-V 2", {}, {}},
            {"vbr-xing-tags", "-V 2", twoTags, apeAndV1},
            {"vbr-plain", "-V 2 -t", {}, {}},
            {"vbr-plain-picture", "-V 2 -t", PictureTag(600 * 1024), ApeTag()},
        };
        fixtures_ = std::make_unique<std::vector<Fixture>>();
        for (const Recipe& r : recipes) {
            const std::string raw = dir_->Path(std::string(r.name) + ".raw.mp3");
            ASSERT_EQ(std::system(("lame --quiet --noreplaygain " + std::string(r.lame) + " '" + src + "' '" + raw + "'").c_str()), 0);
            const Bytes encoded = ReadBytes(raw);
            Bytes file = r.head;
            Append(file, encoded);
            Append(file, r.tail);
            Fixture f;
            f.name = r.name;
            f.path = dir_->Path(std::string(r.name) + ".mp3");
            WriteBytes(f.path, file);
            f.ffmpegStart = FfmpegStartInOurTimeline(encoded);
            ASSERT_TRUE(mpegtest::FfmpegDecode(f.path, "mp3", f.reference)) << r.name;
            fixtures_->push_back(std::move(f));
        }
    }
    static void TearDownTestSuite() {
        fixtures_.reset();
        dir_.reset();
    }
    static inline std::unique_ptr<TempDir> dir_;
    static inline std::unique_ptr<std::vector<Fixture>> fixtures_;
};

// Where ours[0..) best matches in ref, searched around `guess` (sample frames); the normalised
// correlation of the best match in `score`.
int64_t Locate(const std::vector<int16_t>& ours, const std::vector<int16_t>& ref, int64_t guess, double& score) {
    constexpr int64_t kWindow = 4096;
    // Half a second either way: a seek further off finds no match at all (a low score).
    constexpr int64_t kSearch = kRate / 2;
    const int64_t refFrames = static_cast<int64_t>(ref.size()) / kChannels;
    score = -1;
    int64_t best = -1;
    if (static_cast<int64_t>(ours.size()) < kWindow * kChannels) return best;
    double oursEnergy = 0;
    for (int64_t i = 0; i < kWindow * kChannels; ++i) oursEnergy += double(ours[i]) * ours[i];
    for (int64_t lag = std::max<int64_t>(0, guess - kSearch); lag <= std::min(refFrames - kWindow, guess + kSearch); ++lag) {
        double dot = 0, energy = 0;
        const int16_t* r = ref.data() + lag * kChannels;
        for (int64_t i = 0; i < kWindow * kChannels; ++i) {
            dot += double(ours[i]) * r[i];
            energy += double(r[i]) * r[i];
        }
        const double s = dot / std::sqrt(oursEnergy * energy + 1);
        if (s > score) {
            score = s;
            best = lag;
        }
    }
    return best;
}

TEST_F(MpegSeekAccuracy, LengthMatchesFfmpegWithinAFewFrames) {
    for (const Fixture& f : *fixtures_) {
        for (bool scan : {false, true}) {
            SCOPED_TRACE(f.name + (scan ? " scan" : " estimate"));
            test::Harness h(test::NullFactory());
            OutputOptions o = h.Options();
            o.scanCompletely = scan ? 1 : 0;
            ASSERT_TRUE(h.engine().SetOutputOptions(o));
            ASSERT_TRUE(h.Open(f.path));
            const double ours = double(h.engine().GetDuration()) / 1000.0;
            const double ffmpeg = double(f.reference.size() / kChannels) / kRate;
            // The Info frame, the encoder's delay and its padding come to about two frames.
            EXPECT_NEAR(ours, ffmpeg, 3.0 * kFrame / kRate);
        }
    }
}

TEST_F(MpegSeekAccuracy, SeekTo60SecondsPlaysFromThereWithinOneFrame) {
    constexpr int64_t kTargetMs = 60000;
    for (const Fixture& f : *fixtures_) {
        for (bool scan : {false, true}) {
            SCOPED_TRACE(f.name + (scan ? " scan" : " estimate"));
            const std::string out = test::UniqueTempPath("seek-accuracy.wav");
            test::Harness h(test::WavFactory(out, true));
            OutputOptions o = h.Options();
            o.scanCompletely = scan ? 1 : 0;
            ASSERT_TRUE(h.engine().SetOutputOptions(o));
            ASSERT_TRUE(h.Open(f.path));
            ASSERT_TRUE(h.engine().Seek(kTargetMs));
            const int64_t reportedMs = h.engine().GetPosition();
            ASSERT_TRUE(h.engine().Play());
            ASSERT_EQ(h.WaitStopped(), 0);
            const auto ours = mpegtest::ToSamples(test::ReadWav(out).data);

            // Where our first sample lies, in our own timeline, going by ffmpeg's decode.
            const int64_t target = kTargetMs * kRate / 1000;
            double score = 0;
            const int64_t at = Locate(ours, f.reference, target - f.ffmpegStart, score);
            ASSERT_GE(at, 0);
            EXPECT_GT(score, 0.95);
            const int64_t heard = at + f.ffmpegStart;
            // The frame that holds 60 s: it starts at most one frame before, never after.
            EXPECT_LE(heard, target);
            EXPECT_GT(heard, target - kFrame);
            // And the position says what is heard (to the millisecond it is given in).
            EXPECT_NEAR(double(reportedMs), double(heard) * 1000.0 / kRate, 1.0);
        }
    }
}

}  // namespace
}  // namespace tl
