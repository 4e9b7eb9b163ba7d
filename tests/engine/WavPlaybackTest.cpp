// WAV files played through the whole engine into the WavFile device, compared byte for byte with
// their data (PCM) or with ffmpeg's own decode (ADPCM, see tests/data/engine/RECIPE.sh).
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/WaveCodec.h"

namespace tl::test {
namespace {

const std::string kData = TUNELUME_TEST_DATA "/engine/";

// Plays a file to its end (optionally from a seek) and returns what the device wrote.
WavFile Render(const std::string& path, int64_t seekMs = 0, int64_t* positionAfterSeek = nullptr) {
    const std::string out = UniqueTempPath("render.wav");
    Harness h(WavFactory(out, true));
    EXPECT_TRUE(h.Open(path)) << path;
    if (seekMs > 0) {
        EXPECT_TRUE(h.engine().Seek(seekMs));
        if (positionAfterSeek) *positionAfterSeek = h.engine().GetPosition();
    }
    EXPECT_TRUE(h.engine().Play());
    EXPECT_EQ(h.WaitStopped(), 0) << path;
    return ReadWav(out);
}

TEST(WavPlayback, PcmComesOutByteForByte) {
    struct Case {
        int channels, rate, bits, frames;
    };
    for (const Case c : {Case{2, 44100, 16, 44100 + 77}, Case{1, 22050, 16, 30001}, Case{2, 11025, 8, 12345},
                         Case{1, 8000, 8, 9999}}) {
        const Bytes data = c.bits == 8 ? Sine8(c.channels, c.rate, c.frames, 523)
                                       : Sine16(c.channels, c.rate, c.frames, 523);
        const std::string path = UniqueTempPath("pcm.wav");
        WriteBytes(path, PcmWav(c.channels, c.rate, c.bits, data));
        const WavFile w = Render(path);
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.tag, 1);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.rate, c.rate);
        EXPECT_EQ(w.bits, c.bits);   // 8-bit stays 8-bit on the device
        EXPECT_EQ(w.data.size(), data.size());
        EXPECT_TRUE(w.data == data) << c.channels << "ch " << c.rate << " Hz " << c.bits << " bit";
    }
}

TEST(WavPlayback, TornLastFrameIsNotPlayed) {
    Bytes data = Sine16(2, 8000, 1000, 300);
    const Bytes whole = data;
    data.push_back(0x11);   // three stray bytes after the last frame
    data.push_back(0x22);
    data.push_back(0x33);
    const std::string path = UniqueTempPath("torn.wav");
    WriteBytes(path, PcmWav(2, 8000, 16, data));
    const WavFile w = Render(path);
    ASSERT_TRUE(w.ok);
    EXPECT_TRUE(w.data == whole);
}

TEST(WavPlayback, DataLargerThanTheFilePlaysWhatIsThere) {
    const Bytes data = Sine16(1, 8000, 4000, 300);
    Bytes c;
    PutChunk(c, "fmt ", PcmFmt(1, 8000, 16));
    PutChunkWithSize(c, "data", 10000000, data);
    const std::string path = UniqueTempPath("cut.wav");
    WriteBytes(path, Riff(c));
    Harness probe(NullFactory());
    ASSERT_TRUE(probe.Open(path));
    EXPECT_EQ(probe.engine().GetDuration(), 500);
    const WavFile w = Render(path);
    EXPECT_TRUE(w.data == data);
}

struct AdpcmCase {
    const char* file;
    int channels;
};

TEST(WavPlayback, AdpcmMatchesFfmpegDecode) {
    // ima_mono_8k: one 1024-byte block makes 4082 bytes of PCM, more than a 2048-byte buffer.
    for (const AdpcmCase c : {AdpcmCase{"ima_stereo_8k", 2}, AdpcmCase{"ms_stereo_8k", 2}, AdpcmCase{"ima_mono_8k", 1}}) {
        const Bytes expected = ReadBytes(kData + c.file + ".s16");
        ASSERT_FALSE(expected.empty()) << c.file;
        const WavFile w = Render(kData + c.file + ".wav");
        ASSERT_TRUE(w.ok) << c.file;
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.rate, 8000);
        EXPECT_EQ(w.data.size(), expected.size()) << c.file;
        EXPECT_TRUE(w.data == expected) << c.file;
    }
}

TEST(WavPlayback, AdpcmSeekLandsOnABlockBoundary) {
    // 300 ms is frame 2400. Playback starts at the first frame of the block holding it, while the
    // position shows the requested time. (ffmpeg writes a byte rate twice the real one for these;
    // by it the seek would land past the requested time.)
    struct Case {
        const char* file;
        int frameBytes;
        size_t blockStart;   // first frame of the block holding frame 2400
    };
    for (const Case c : {Case{"ima_stereo_8k", 4, 2 * 1017}, Case{"ms_stereo_8k", 4, 2 * 1012},
                         Case{"ima_mono_8k", 2, 1 * 2041}}) {
        const Bytes expected = ReadBytes(kData + c.file + ".s16");
        int64_t shown = -1;
        const WavFile w = Render(kData + c.file + ".wav", 300, &shown);
        EXPECT_EQ(shown, 300) << c.file;
        ASSERT_TRUE(w.ok) << c.file;
        const size_t from = c.blockStart * c.frameBytes;
        ASSERT_LT(from, expected.size());
        EXPECT_TRUE(w.data == Bytes(expected.begin() + static_cast<long>(from), expected.end())) << c.file;
    }
}

TEST(WavPlayback, WidePcmIsConvertedToSixteenBits) {
    // 24-bit stereo: each sample's top two bytes are the 16-bit sample.
    const Bytes s16 = Sine16(2, 16000, 16000, 700);
    Bytes s24;
    for (size_t i = 0; i < s16.size(); i += 2) {
        s24.push_back(0x5A);
        s24.push_back(s16[i]);
        s24.push_back(s16[i + 1]);
    }
    Bytes c;
    PutChunk(c, "fmt ", PcmFmt(2, 16000, 24));
    PutChunk(c, "data", s24);
    const std::string path = UniqueTempPath("pcm24.wav");
    WriteBytes(path, Riff(c));
    {
        Harness h(NullFactory());
        ASSERT_TRUE(h.Open(path));
        EXPECT_EQ(h.engine().GetDuration(), 1000);
        ASSERT_TRUE(h.engine().Seek(500));
        EXPECT_EQ(h.engine().GetPosition(), 500);
    }
    const WavFile w = Render(path);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.bits, 16);
    EXPECT_TRUE(w.data == s16);
    const WavFile half = Render(path, 500);
    EXPECT_TRUE(half.data == Bytes(s16.begin() + static_cast<long>(s16.size() / 2), s16.end()));
}

TEST(WavPlayback, HostileFilesAreRefusedOrPlayedToTheEnd) {
    // Built from a real ADPCM file with damaged fields; each either opens and plays to the end
    // or is refused, never hangs.
    const Bytes good = ReadBytes(kData + "ms_stereo_8k.wav");
    ASSERT_GT(good.size(), 100u);
    struct Damage {
        const char* name;
        size_t at;
        uint8_t value;
    };
    const Damage cases[] = {
        {"byte rate damaged", 28, 1},  {"block align 7", 32, 7}, {"coefficient count", 40, 0xFF},
        {"fact huge", 81, 0xFF}, {"data size huge", 89, 0x7F},
    };
    for (const auto& d : cases) {
        Bytes b = good;
        ASSERT_LT(d.at, b.size());
        b[d.at] = d.value;
        const std::string path = UniqueTempPath("hostile.wav");
        WriteBytes(path, b);
        const std::string out = UniqueTempPath("hostile-out.wav");
        Harness h(WavFactory(out, true));
        if (!h.Open(path)) continue;
        ASSERT_TRUE(h.engine().Play()) << d.name;
        EXPECT_GE(h.WaitStopped(), 0) << d.name;
    }
    // Truncated at every length up to the first data bytes: refused or played, never a crash.
    for (size_t len = 0; len < 120; ++len) {
        const std::string path = UniqueTempPath("trunc.wav");
        WriteBytes(path, Bytes(good.begin(), good.begin() + static_cast<long>(len)));
        Harness h(WavFactory(UniqueTempPath("trunc-out.wav"), true));
        if (!h.Open(path)) continue;
        ASSERT_TRUE(h.engine().Play());
        EXPECT_GE(h.WaitStopped(), 0) << len;
    }
}

TEST(WavPlayback, BlocksThatDecodeToMoreThanABufferPlayWholeAndInOrder) {
    // Yamaha ADPCM turns each byte into two samples, so a 4096-byte block gives 16 KB of PCM,
    // more than a ring buffer at 8 kHz. A byte rate of 0 leaves the codec nothing to estimate a
    // block's output from; a huge one makes it guess one sample per block. Either way the output
    // still held back must be handed out before the next block is read, and all of it played.
    const uint16_t kBlock = 4096;
    Bytes data(kBlock * 12 + 1000);
    uint32_t seed = 12345;
    for (uint8_t& b : data) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    for (const uint32_t byteRate : {0u, 0x7FFFFFFFu}) {
        Bytes fmt;
        PutU16(fmt, 0x0020);
        PutU16(fmt, 1);
        PutU32(fmt, 8000);
        PutU32(fmt, byteRate);
        PutU16(fmt, kBlock);
        PutU16(fmt, 4);
        PutU16(fmt, 0);
        Bytes chunks;
        PutChunk(chunks, "fmt ", fmt);
        Bytes fact;
        PutU32(fact, static_cast<uint32_t>(data.size() * 2));   // the length, without a byte rate
        PutChunk(chunks, "fact", fact);
        PutChunk(chunks, "data", data);
        const std::string path = UniqueTempPath("yamaha.wav");
        WriteBytes(path, Riff(chunks));

        // The reference: the same codec with room for a whole block at a time.
        WaveCodec codec;
        ASSERT_TRUE(codec.Open(fmt, PcmFormat{1, 8000, 16}));
        Bytes expected;
        std::vector<uint8_t> out(1 << 20);
        for (size_t pos = 0; pos < data.size(); pos += kBlock) {
            const auto n = static_cast<uint32_t>(std::min<size_t>(kBlock, data.size() - pos));
            uint32_t produced = 0;
            ASSERT_TRUE(codec.Convert(data.data() + pos, n, out.data(), static_cast<uint32_t>(out.size()), produced));
            expected.insert(expected.end(), out.begin(), out.begin() + produced);
        }
        ASSERT_GE(expected.size(), data.size() * 4 - 8);

        const std::string rendered = UniqueTempPath("yamaha-out.wav");
        Harness h(WavFactory(rendered, true));
        ASSERT_TRUE(h.Open(path)) << byteRate;
        ASSERT_TRUE(h.engine().Play());
        EXPECT_EQ(h.WaitStopped(), 0) << "byte rate " << byteRate;
        const WavFile w = ReadWav(rendered);
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.data.size(), expected.size()) << "byte rate " << byteRate;
        EXPECT_TRUE(w.data == expected) << "byte rate " << byteRate;
    }
}

TEST(WavPlayback, ChunksAfterTheDataAreNeitherPlayedNorCounted) {
    // Tagging tools append LIST and "id3 " chunks after the audio; their bytes are not sound.
    const Bytes data = Sine16(2, 22050, 22050, 440);   // exactly one second
    Bytes info = {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 14, 0, 0, 0};
    for (const char ch : std::string("Some Encoder")) info.push_back(static_cast<uint8_t>(ch));
    info.push_back(0);
    info.push_back(0);
    Bytes id3 = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 40};
    for (int i = 0; i < 40; ++i) id3.push_back(static_cast<uint8_t>(0x55 + i));
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, Bytes>> after;
    };
    const Case cases[] = {
        {"LIST", {{"LIST", info}}},
        {"id3", {{"id3 ", id3}}},
        {"LIST then id3 with an odd size", {{"LIST", info}, {"id3 ", Bytes(id3.begin(), id3.end() - 1)}}},
    };
    for (const Case& c : cases) {
        Bytes chunks;
        PutChunk(chunks, "fmt ", PcmFmt(2, 22050, 16));
        PutChunk(chunks, "data", data);
        for (const auto& [id, body] : c.after) {
            PutChunk(chunks, id, body);
            if (body.size() % 2) chunks.push_back(0);
        }
        const std::string path = UniqueTempPath("tagged.wav");
        WriteBytes(path, Riff(chunks));
        {
            Harness h(NullFactory());
            ASSERT_TRUE(h.Open(path)) << c.what;
            EXPECT_EQ(h.engine().GetDuration(), 1000) << c.what;
            TrackFormatInfo info{};
            h.engine().GetFormatInfo(info);
            EXPECT_EQ(info.durationMs, 1000) << c.what;
        }
        const WavFile w = Render(path);
        ASSERT_TRUE(w.ok) << c.what;
        EXPECT_EQ(w.data.size(), data.size()) << c.what;
        EXPECT_TRUE(w.data == data) << c.what;
    }
}

TEST(WavPlayback, EqualiserOffLeavesTheSamplesUntouchedWhateverThePreamp) {
    const Bytes s16 = Sine16(2, 11025, 11025, 700, 30000);
    const Bytes u8 = Sine8(1, 8000, 8000, 300);
    struct Track {
        std::string path;
        const Bytes* data;
    };
    const std::string p16 = UniqueTempPath("preamp16.wav");
    const std::string p8 = UniqueTempPath("preamp8.wav");
    WriteBytes(p16, PcmWav(2, 11025, 16, s16));
    WriteBytes(p8, PcmWav(1, 8000, 8, u8));
    for (const Track t : {Track{p16, &s16}, Track{p8, &u8}}) {
        for (const int preamp : {0, 10, 30, 31, 32, 50, 62}) {
            for (const bool on : {false, true}) {
                const std::string out = UniqueTempPath("preamp-out.wav");
                Harness h(WavFactory(out, true));
                EqualizerSettings eq;
                eq.enabled = on ? 1 : 0;
                eq.preamp = preamp;
                h.engine().SetEqualizer(eq);
                ASSERT_TRUE(h.Open(t.path));
                ASSERT_TRUE(h.engine().Play());
                ASSERT_EQ(h.WaitStopped(), 0);
                const WavFile w = ReadWav(out);
                ASSERT_TRUE(w.ok);
                ASSERT_EQ(w.data.size(), t.data->size());
                if (!on || preamp == 31)
                    EXPECT_TRUE(w.data == *t.data) << "preamp " << preamp << (on ? " on" : " off");
                else   // the same preamp with the equaliser on does change the sound
                    EXPECT_FALSE(w.data == *t.data) << "preamp " << preamp << " on";
            }
        }
    }
}

}  // namespace
}  // namespace tl::test
