#include "platform/WaveCodec.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/audio/AudioTestSupport.h"

namespace tl::test {
namespace {

// Runs a shell command and returns its standard output.
Bytes Run(const std::string& cmd) {
    Bytes out;
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
    pclose(p);
    return out;
}

// A second of two tones, different per channel, encoded by ffmpeg.
std::string Encode(const std::string& name, const std::string& codec, int rate, int channels) {
    const std::string path = UniqueTempPath(name + ".wav");
    const std::string expr = channels == 1 ? "0.5*sin(2*PI*440*t)+0.3*sin(2*PI*1234*t)"
                                           : "0.5*sin(2*PI*440*t)+0.3*sin(2*PI*1234*t)|0.7*sin(2*PI*660*t)";
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'aevalsrc=" + expr + ":s=" +
                            std::to_string(rate) + ":d=1.03' -c:a " + codec + " '" + path + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
}

// ffmpeg's own decode of the file to 16-bit or 8-bit PCM.
Bytes FfmpegDecode(const std::string& path, const char* format = "s16le") {
    return Run("ffmpeg -nostdin -loglevel error -i '" + path + "' -f " + format + " -");
}

// Converts the file's data the way the WAV source does: chunks sized by SourceSizeFor for an
// output buffer, each converted into that buffer; then what was held back.
Bytes ConvertFile(const WavFile& w, uint32_t outBuffer, PcmFormat& fmt) {
    Bytes out;
    WaveCodec codec;
    EXPECT_TRUE(WaveCodec::SuggestPcm(w.fmtBody, fmt));
    EXPECT_TRUE(codec.Open(w.fmtBody, fmt));
    std::vector<uint8_t> dst(65536);
    size_t pos = 0;
    while (pos < w.data.size()) {
        uint32_t want = codec.SourceSizeFor(outBuffer);
        uint32_t room = outBuffer;
        if (want == 0) {
            // One block makes more than the buffer holds: the source stages it in a bigger one.
            want = w.blockAlign;
            room = static_cast<uint32_t>(dst.size());
            EXPECT_GE(codec.SourceSizeFor(room), want);
        }
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>({want, 4096, w.data.size() - pos}));
        uint32_t produced = 0;
        EXPECT_TRUE(codec.Convert(w.data.data() + pos, n, dst.data(), room, produced));
        EXPECT_LE(produced, room);
        out.insert(out.end(), dst.begin(), dst.begin() + produced);
        pos += n;
        if (n == 0 && produced == 0) {
            ADD_FAILURE() << "no progress at " << pos;
            break;
        }
    }
    // Nothing may be left behind when every chunk was sized by SourceSizeFor.
    uint32_t produced = 0;
    EXPECT_TRUE(codec.Convert(nullptr, 0, dst.data(), outBuffer, produced));
    EXPECT_EQ(produced, 0u);
    return out;
}

struct CodecCase {
    const char* name;
    const char* codec;
    int rate, channels;
    uint16_t tag;          // as the file says (0xFFFE: extensible)
    int outBits;
    int tolerance;         // largest difference allowed from ffmpeg's decode
    bool plain;            // also decode it with the extensible header turned into a plain one
};

// The fmt body of an extensible file rewritten with its sub-format's tag and no extension.
Bytes Plain(const Bytes& fmt) {
    WaveFormat f;
    EXPECT_TRUE(WaveFormat::Parse(fmt, f));
    Bytes b(fmt.begin(), fmt.begin() + 16);
    const uint16_t tag = f.EffectiveTag();
    b[0] = tag & 0xFF;
    b[1] = tag >> 8;
    b.push_back(0);
    b.push_back(0);
    return b;
}

class WaveCodecAgainstFfmpeg : public testing::TestWithParam<CodecCase> {};

TEST_P(WaveCodecAgainstFfmpeg, DecodesLikeFfmpeg) {
    const CodecCase& c = GetParam();
    const std::string path = Encode(c.name, c.codec, c.rate, c.channels);
    WavFile w = ParseWav(ReadBytes(path));
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.tag, c.tag);
    const Bytes expected = FfmpegDecode(path, c.outBits == 8 ? "u8" : "s16le");
    ASSERT_FALSE(expected.empty());
    for (uint32_t outBuffer : {16384u, 4096u}) {
        SCOPED_TRACE(outBuffer);
        PcmFormat fmt;
        const Bytes got = ConvertFile(w, outBuffer, fmt);
        EXPECT_EQ(fmt.channels, c.channels);
        EXPECT_EQ(fmt.sampleRate, c.rate);
        EXPECT_EQ(fmt.bits, c.outBits);
        ASSERT_EQ(got.size(), expected.size());
        if (c.tolerance == 0) {
            EXPECT_TRUE(got == expected);
        } else {
            int worst = 0;
            for (size_t i = 0; i + 1 < got.size(); i += 2)
                worst = std::max(worst, std::abs(Sample16(got, i / 2) - Sample16(expected, i / 2)));
            EXPECT_LE(worst, c.tolerance);
        }
        if (c.plain) {
            WavFile p = w;
            p.fmtBody = Plain(w.fmtBody);
            PcmFormat pf;
            EXPECT_EQ(ConvertFile(p, outBuffer, pf), got);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WaveCodecAgainstFfmpeg,
    testing::Values(
        CodecCase{"ima_adpcm_stereo", "adpcm_ima_wav", 22050, 2, 0x0011, 16, 0, false},
        CodecCase{"ima_adpcm_mono", "adpcm_ima_wav", 8000, 1, 0x0011, 16, 0, false},
        CodecCase{"ms_adpcm_stereo", "adpcm_ms", 44100, 2, 0x0002, 16, 0, false},
        CodecCase{"ms_adpcm_mono", "adpcm_ms", 11025, 1, 0x0002, 16, 0, false},
        CodecCase{"gsm", "libgsm_ms", 8000, 1, 0x0031, 16, 0, false},
        CodecCase{"float32", "pcm_f32le", 44100, 2, 0xFFFE, 16, 1, true},
        CodecCase{"float64", "pcm_f64le", 22050, 1, 0xFFFE, 16, 1, true},
        CodecCase{"alaw", "pcm_alaw", 8000, 1, 0x0006, 16, 0, false},
        CodecCase{"mulaw", "pcm_mulaw", 8000, 2, 0x0007, 16, 0, false},
        CodecCase{"pcm24", "pcm_s24le", 48000, 2, 0xFFFE, 16, 0, true},
        CodecCase{"pcm32", "pcm_s32le", 44100, 1, 0xFFFE, 16, 0, false},
        CodecCase{"pcm16", "pcm_s16le", 44100, 2, 0x0001, 16, 0, false},
        CodecCase{"pcm8", "pcm_u8", 11025, 1, 0x0001, 8, 0, false}),
    [](const testing::TestParamInfo<CodecCase>& i) { return std::string(i.param.name); });

// The 16-byte PCM body, with tag and bits given.
Bytes Fmt(uint16_t tag, int channels, int rate, int bits, int blockAlign, const Bytes& extra = {}, bool withCb = false) {
    Bytes b;
    auto p16 = [&](uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); };
    auto p32 = [&](uint32_t v) { p16(v & 0xFFFF); p16(v >> 16); };
    p16(tag);
    p16(static_cast<uint32_t>(channels));
    p32(static_cast<uint32_t>(rate));
    p32(static_cast<uint32_t>(rate * blockAlign));
    p16(static_cast<uint32_t>(blockAlign));
    p16(static_cast<uint32_t>(bits));
    if (withCb || !extra.empty()) {
        p16(static_cast<uint32_t>(extra.size()));
        b.insert(b.end(), extra.begin(), extra.end());
    }
    return b;
}

TEST(WaveCodec, SuggestsPcmAndRefusesWhatItCannotDecode) {
    struct Case { const char* what; Bytes fmt; bool ok; int bits; };
    // Extensible with a PCM sub-format of 24 valid bits in a 32-bit container.
    Bytes ext = {24, 0, 3, 0, 0, 0, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    Bytes extFloat = ext;
    extFloat[6] = 0x03;
    Bytes extOdd = ext;
    extOdd[21] = 0x72;   // not the standard GUID tail
    const std::vector<Case> cases = {
        {"PCM 8", Fmt(1, 1, 8000, 8, 1), true, 8},
        {"PCM 16", Fmt(1, 2, 44100, 16, 4), true, 16},
        {"PCM 24", Fmt(1, 2, 44100, 24, 6), true, 16},
        {"PCM 32", Fmt(1, 2, 44100, 32, 8), true, 16},
        {"extensible PCM 32", Fmt(0xFFFE, 2, 44100, 32, 8, ext), true, 16},
        {"extensible float", Fmt(0xFFFE, 2, 44100, 32, 8, extFloat), true, 16},
        {"extensible unknown GUID", Fmt(0xFFFE, 2, 44100, 32, 8, extOdd), false, 0},
        {"float 32", Fmt(3, 1, 44100, 32, 4), true, 16},
        {"float 24 is no float", Fmt(3, 1, 44100, 24, 3), false, 0},
        {"A-law", Fmt(6, 1, 8000, 8, 1), true, 16},
        {"IMA ADPCM", Fmt(0x11, 1, 22050, 4, 512, Bytes{0xF9, 0x03}), true, 16},
        {"IMA ADPCM without block size", Fmt(0x11, 1, 22050, 4, 0, Bytes{0xF9, 0x03}), false, 0},
        {"MS ADPCM without block size", Fmt(0x02, 1, 22050, 4, 0, {}, true), false, 0},
        {"GSM without block size", Fmt(0x31, 1, 8000, 0, 0, Bytes{0x40, 0x01}), false, 0},
        {"unknown tag", Fmt(0x1234, 1, 8000, 16, 2), false, 0},
        {"no channels", Fmt(1, 0, 8000, 16, 2), false, 0},
        {"no rate", Fmt(1, 1, 0, 16, 2), false, 0},
        {"PCM 12 bits in 2 bytes", Fmt(1, 1, 8000, 12, 2), true, 16},
        {"short body", Bytes{1, 0, 1, 0, 0x40}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PcmFormat out;
        EXPECT_EQ(WaveCodec::SuggestPcm(c.fmt, out), c.ok);
        if (c.ok) EXPECT_EQ(out.bits, c.bits);
    }
}

TEST(WaveCodec, ParsesTheFmtChunk) {
    const Bytes body = Fmt(0x11, 2, 22050, 4, 1024, Bytes{0xF9, 0x07, 0xAA});
    WaveFormat f;
    ASSERT_TRUE(WaveFormat::Parse(body, f));
    EXPECT_EQ(f.tag, 0x11);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.sampleRate, 22050u);
    EXPECT_EQ(f.avgBytesPerSec, 22050u * 1024u);
    EXPECT_EQ(f.blockAlign, 1024);
    EXPECT_EQ(f.bits, 4);
    ASSERT_EQ(f.extra.size(), 3u);
    EXPECT_EQ(f.extra[2], 0xAA);
    // cbSize larger than the body: cut to what is there.
    Bytes lying = body;
    lying[16] = 0xFF;
    ASSERT_TRUE(WaveFormat::Parse(lying, f));
    EXPECT_EQ(f.extra.size(), 3u);
    EXPECT_FALSE(WaveFormat::Parse(std::span<const uint8_t>(body.data(), 13), f));
    ASSERT_TRUE(WaveFormat::Parse(std::span<const uint8_t>(body.data(), 14), f));
    EXPECT_EQ(f.bits, 0);
}

TEST(WaveCodec, SourceSizeCoversWholeBlocksAndHeldBackOutput) {
    // IMA ADPCM mono, 256-byte blocks: 505 samples, 1010 bytes of 16-bit output each.
    const Bytes fmt = Fmt(0x11, 1, 8000, 4, 256, Bytes{0xF9, 0x01});
    WaveCodec codec;
    EXPECT_EQ(codec.SourceSizeFor(4096), 0u);   // not open
    PcmFormat out{1, 8000, 16};
    ASSERT_TRUE(codec.Open(fmt, out));
    EXPECT_EQ(codec.SourceSizeFor(2048), 512u);
    EXPECT_EQ(codec.SourceSizeFor(1010), 256u);
    EXPECT_EQ(codec.SourceSizeFor(1009), 0u);   // not even one block fits

    // A block into a too-small buffer: the surplus comes out with the next call.
    Bytes block(256, 0x37);
    block[0] = block[1] = 0;
    block[2] = 10;
    block[3] = 0;
    std::vector<uint8_t> dst(600);
    uint32_t produced = 0;
    ASSERT_TRUE(codec.Convert(block.data(), 256, dst.data(), 600, produced));
    EXPECT_EQ(produced, 600u);
    EXPECT_EQ(codec.SourceSizeFor(410 + 1009), 0u);
    EXPECT_EQ(codec.SourceSizeFor(410 + 1010), 256u);
    ASSERT_TRUE(codec.Convert(nullptr, 0, dst.data(), 600, produced));
    EXPECT_EQ(produced, 410u);
    codec.Reset();
    ASSERT_TRUE(codec.Convert(block.data(), 256, dst.data(), 600, produced));
    codec.Reset();   // drops the held-back part
    ASSERT_TRUE(codec.Convert(nullptr, 0, dst.data(), 600, produced));
    EXPECT_EQ(produced, 0u);

    // PCM: frames for frames.
    WaveCodec pcm;
    ASSERT_TRUE(pcm.Open(Fmt(1, 2, 44100, 24, 6), PcmFormat{2, 44100, 16}));
    EXPECT_EQ(pcm.SourceSizeFor(1024), 1536u);
    EXPECT_EQ(pcm.SourceSizeFor(4096), 4092u);   // whole 6-byte frames within a 4096-byte read
    EXPECT_FALSE(pcm.Open(Fmt(1, 2, 44100, 24, 6), PcmFormat{1, 44100, 16}));   // no remixing
    EXPECT_FALSE(pcm.IsOpen());
}

TEST(WaveCodec, SurvivesGarbageBlocks) {
    const Bytes fmt = Fmt(0x02, 2, 22050, 4, 512, Bytes{0xF4, 0x01, 0x07, 0x00});
    PcmFormat out;
    ASSERT_TRUE(WaveCodec::SuggestPcm(fmt, out));
    WaveCodec codec;
    ASSERT_TRUE(codec.Open(fmt, out));
    Bytes junk(4096);
    uint32_t seed = 12345;
    for (uint8_t& b : junk) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
    std::vector<uint8_t> dst(16384);
    uint32_t produced = 0;
    EXPECT_TRUE(codec.Convert(junk.data(), 4096, dst.data(), 16384, produced));
    EXPECT_LE(produced, 16384u);
    EXPECT_TRUE(codec.Convert(junk.data(), 7, dst.data(), 16384, produced));   // a short block
}

}  // namespace
}  // namespace tl::test
