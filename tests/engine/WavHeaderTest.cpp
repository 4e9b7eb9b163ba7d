// The WAV header walk over bytes in memory, and the playability probe.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "sources/other/WavHeader.h"

namespace tl::test {
namespace {

// Wraps the bytes in a fresh input, so each call walks from the start. The tests look at the
// fields of h only after a true result.
bool Parse(const Bytes& file, WavHeader& h) {
    MemoryByteInput in(file);
    return ParseWavHeader(in, h);
}

// The "fmt " body of the IMA ADPCM fixture (8000 Hz stereo, block 1024, 16000 bytes/s).
Bytes ImaFmt() {
    const Bytes file = ReadBytes(TUNELUME_TEST_DATA "/engine/ima_stereo_8k.wav");
    EXPECT_GT(file.size(), 40u);
    // The fixture's "fmt " chunk comes straight after the 12-byte RIFF header: id at 12, size at
    // 16, body at 20. The size is little-endian and only its low two bytes are read, which is
    // enough for a body this small.
    const uint32_t size = file[16] | file[17] << 8;
    return Bytes(file.begin() + 20, file.begin() + 20 + size);
}

TEST(WavHeader, PlainPcm) {
    const Bytes data = Sine16(2, 44100, 1000, 440);
    WavHeader h;
    ASSERT_TRUE(Parse(PcmWav(2, 44100, 16, data), h));
    // 12 bytes of RIFF header, 8 of chunk header, 16 of "fmt " body and 8 of "data" header make
    // 44.
    EXPECT_EQ(h.dataStart, 44);
    EXPECT_EQ(h.dataSize, data.size());
    // Samples are counted per frame, not per channel: 4000 bytes at 4 bytes a frame are 1000.
    EXPECT_EQ(h.totalSamples, 1000);
    // 44100 frames * 4 bytes * 8 bits is 1411200 bit/s, cut down to whole kilobits.
    EXPECT_EQ(h.kbps, 1411);
    EXPECT_TRUE(h.pcm);
    EXPECT_TRUE(h.direct);
    EXPECT_EQ(h.out.channels, 2);
    EXPECT_EQ(h.out.sampleRate, 44100);
    EXPECT_EQ(h.out.bits, 16);
}

TEST(WavHeader, EightBitStaysEightBit) {
    WavHeader h;
    ASSERT_TRUE(Parse(PcmWav(1, 8000, 8, Sine8(1, 8000, 800, 300)), h));
    EXPECT_TRUE(h.direct);
    EXPECT_EQ(h.out.bits, 8);
    EXPECT_EQ(h.totalSamples, 800);
}

// The LIST body is 15 bytes with no pad byte after it, so "data" starts at an odd distance. The
// expected start is counted back from the end of the file, where the 100 data bytes lie.
TEST(WavHeader, ChunkBetweenFmtAndDataIsFoundBySearch) {
    Bytes c;
    PutChunk(c, "fmt ", PcmFmt(1, 8000, 16));
    PutChunk(c, "LIST", Bytes{'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 3, 0, 0, 0, 'a', 'b', 'c'});
    PutChunk(c, "data", Bytes(100, 7));
    const Bytes file = Riff(c);
    WavHeader h;
    ASSERT_TRUE(Parse(file, h));
    EXPECT_EQ(h.dataSize, 100u);
    EXPECT_EQ(h.dataStart, static_cast<int64_t>(file.size() - 100));
}

// PutChunk adds no pad byte. A walk that rounded 3 up to 4 would land one byte into the "bext" id
// and miss every chunk after it.
TEST(WavHeader, OddSizedChunksBeforeFmtHaveNoPadding) {
    Bytes c;
    PutChunk(c, "JUNK", Bytes{1, 2, 3});      // odd: the next id follows at once
    PutChunk(c, "bext", Bytes{9});
    PutChunk(c, "fmt ", PcmFmt(2, 22050, 16));
    PutChunk(c, "data", Bytes(400, 0));
    WavHeader h;
    ASSERT_TRUE(Parse(Riff(c), h));
    EXPECT_EQ(h.out.sampleRate, 22050);
    EXPECT_EQ(h.totalSamples, 100);
}

// The header claims 1000000 bytes but 4000 follow. The length must come from the cut size: 4000 /
// 4 bytes a frame is 1000, not 250000.
TEST(WavHeader, DataLargerThanFileIsCut) {
    Bytes c;
    PutChunk(c, "fmt ", PcmFmt(2, 8000, 16));
    PutChunkWithSize(c, "data", 1000000, Bytes(4000, 1));
    WavHeader h;
    ASSERT_TRUE(Parse(Riff(c), h));
    EXPECT_EQ(h.dataSize, 4000u);
    EXPECT_EQ(h.totalSamples, 1000);
}

// A "data" chunk of size 0 doesn't count as the audio: the walk steps over it and over "note", and
// takes the second "data", the last 50 bytes of the file.
TEST(WavHeader, EmptyDataChunkSendsTheSearchOn) {
    Bytes c;
    PutChunk(c, "fmt ", PcmFmt(1, 8000, 8));
    PutChunk(c, "data", Bytes{});
    PutChunk(c, "note", Bytes{'x', 'y'});
    PutChunk(c, "data", Bytes(50, 128));
    WavHeader h;
    const Bytes file = Riff(c);
    ASSERT_TRUE(Parse(file, h));
    EXPECT_EQ(h.dataSize, 50u);
    EXPECT_EQ(h.dataStart, static_cast<int64_t>(file.size() - 50));
}

TEST(WavHeader, CompressedLengthFromFactOrWholeSeconds) {
    const Bytes fmt = ImaFmt();
    // With "fact": its sample count.
    {
        Bytes c;
        PutChunk(c, "fmt ", fmt);
        Bytes fact;
        // A count that 24576 bytes wouldn't give by the byte rate, so a match shows that "fact"
        // was used.
        PutU32(fact, 12345);
        PutChunk(c, "fact", fact);
        PutChunk(c, "data", Bytes(24576, 0));
        WavHeader h;
        ASSERT_TRUE(Parse(Riff(c), h));
        EXPECT_FALSE(h.pcm);
        EXPECT_FALSE(h.direct);
        EXPECT_EQ(h.totalSamples, 12345);
        // For compressed input, out describes the decoded sound, while kbps follows the stored
        // byte rate: 16000 * 8 / 1000 = 128.
        EXPECT_EQ(h.out.bits, 16);
        EXPECT_EQ(h.out.channels, 2);
        EXPECT_EQ(h.kbps, 128);
    }
    // Without: 24576 bytes at 16000 bytes/s is 1.536 s, counted as whole seconds.
    {
        Bytes c;
        PutChunk(c, "fmt ", fmt);
        PutChunk(c, "data", Bytes(24576, 0));
        WavHeader h;
        ASSERT_TRUE(Parse(Riff(c), h));
        // 24576 / 16000 is cut to 1 second, times 8000 Hz; the fraction would have given 12288.
        EXPECT_EQ(h.totalSamples, 8000);
    }
}

// 24-bit PCM isn't direct, yet its length is exact: 2880 bytes / 6 bytes a frame = 480. Counting
// whole seconds, as for compressed data, would give 0 for these 10 ms.
TEST(WavHeader, WidePcmGoesThroughTheCodecWithExactLength) {
    Bytes c;
    PutChunk(c, "fmt ", PcmFmt(2, 48000, 24));
    PutChunk(c, "data", Bytes(6 * 480, 0));
    WavHeader h;
    ASSERT_TRUE(Parse(Riff(c), h));
    EXPECT_TRUE(h.pcm);
    EXPECT_FALSE(h.direct);
    EXPECT_EQ(h.out.bits, 16);
    EXPECT_EQ(h.totalSamples, 480);
}

// One file that must be refused. The bytes are built when the case runs, and the name labels a
// failure.
struct Refusal {
    const char* name;
    std::function<Bytes()> make;
};

// The default data is not empty, because an empty "data" chunk is refused by itself and would hide
// whether the "fmt " body was the cause.
Bytes WithFmt(const Bytes& fmt, const Bytes& data = Bytes(64, 0)) {
    Bytes c;
    PutChunk(c, "fmt ", fmt);
    PutChunk(c, "data", data);
    return Riff(c);
}

// Overwrites a little-endian 16-bit field at a byte offset in the "fmt " body: 0 is the format
// tag, 12 the block align. The body is taken by value, so the caller's copy stays as it was. Both
// at and at + 1 must lie inside it.
Bytes PatchedFmt(Bytes fmt, size_t at, uint16_t v) {
    fmt[at] = static_cast<uint8_t>(v & 0xFF);
    fmt[at + 1] = static_cast<uint8_t>(v >> 8);
    return fmt;
}

TEST(WavHeader, RefusesWhatItCannotPlay) {
    // Some cases sit just past a limit: block align 4097 is one more than the 4096 that the Yamaha
    // playback test uses. The size 0xFFFFFFF0 would be -16 as a signed 32-bit number, so a walk
    // using that would step backwards instead of running off the end.
    const std::vector<Refusal> cases = {
        {"empty", [] { return Bytes{}; }},
        {"not RIFF", [] { Bytes b = PcmWav(1, 8000, 8, Bytes(10, 128)); b[0] = 'X'; return b; }},
        {"not WAVE", [] { Bytes b = PcmWav(1, 8000, 8, Bytes(10, 128)); b[8] = 'A'; return b; }},
        {"no fmt", [] { Bytes c; PutChunk(c, "data", Bytes(8, 0)); return Riff(c); }},
        {"fmt cut short", [] { Bytes b = PcmWav(1, 8000, 8, Bytes{}); b.resize(30); return b; }},
        {"fmt body too short", [] { return WithFmt(Bytes(12, 1)); }},
        {"block align 4097", [] { return WithFmt(PatchedFmt(PcmFmt(2, 8000, 16), 12, 4097)); }},
        {"no data chunk", [] { Bytes c; PutChunk(c, "fmt ", PcmFmt(1, 8000, 8)); PutChunk(c, "tail", Bytes(40, 1)); return Riff(c); }},
        {"only empty data", [] { Bytes c; PutChunk(c, "fmt ", PcmFmt(1, 8000, 8)); PutChunk(c, "data", Bytes{}); return Riff(c); }},
        {"data size cut short", [] { Bytes c; PutChunk(c, "fmt ", PcmFmt(1, 8000, 8)); PutId(c, "data"); c.push_back(5); return Riff(c); }},
        {"fact size not 4", [] { Bytes c; PutChunk(c, "fmt ", ImaFmt()); PutChunk(c, "fact", Bytes(8, 0)); PutChunk(c, "data", Bytes(1024, 0)); return Riff(c); }},
        {"three channels", [] { return WithFmt(PcmFmt(3, 8000, 16)); }},
        {"rate 0", [] { return WithFmt(PcmFmt(1, 0, 16)); }},
        {"PCM of 4 bits", [] { return WithFmt(PcmFmt(1, 8000, 4)); }},
        {"PCM of 12 bits", [] { return WithFmt(PcmFmt(1, 8000, 12)); }},
        {"compressed, block align 0", [] { return WithFmt(PatchedFmt(ImaFmt(), 12, 0), Bytes(1024, 0)); }},
        {"compressed, no fact, no byte rate", [] {
             Bytes f = ImaFmt();
             // Bytes 8 to 11 hold the byte rate. With it zero and no "fact" chunk, nothing is left
             // to work out a length from.
             for (int i = 8; i < 12; ++i) f[i] = 0;
             return WithFmt(f, Bytes(1024, 0));
         }},
        {"unknown format tag", [] { return WithFmt(PatchedFmt(PcmFmt(1, 8000, 16), 0, 0x7777)); }},
        {"chunk size past the end", [] { Bytes c; PutChunkWithSize(c, "JUNK", 0xFFFFFFF0u, Bytes{}); return Riff(c); }},
        {"fmt size past the end", [] { Bytes c; PutChunkWithSize(c, "fmt ", 0x7FFFFFFFu, PcmFmt(1, 8000, 8)); return Riff(c); }},
    };
    for (const auto& c : cases) {
        // A new header for each case, and EXPECT rather than ASSERT, so one wrongly accepted file
        // doesn't stop the rest from being checked.
        WavHeader h;
        EXPECT_FALSE(Parse(c.make(), h)) << c.name;
    }
}

// The 7-byte JUNK chunk has no padding, so the probe has to follow the same odd-size rule as the
// parse to reach "fmt ".
TEST(WavHeader, ProbeWalksToFmtLikeTheParse) {
    Bytes c;
    PutChunk(c, "JUNK", Bytes(7, 0));
    PutChunk(c, "fmt ", PcmFmt(2, 44100, 16));
    PutChunk(c, "data", Bytes(16, 0));
    const Bytes withJunk = Riff(c);
    MemoryByteInput a(withJunk);
    EXPECT_TRUE(ProbeWavFormat(a));

    // The chunks are well formed here; only the block align makes the probe say no.
    const Bytes bad = WithFmt(PatchedFmt(PcmFmt(2, 8000, 16), 12, 4097));
    MemoryByteInput b(bad);
    EXPECT_FALSE(ProbeWavFormat(b));

    const std::string good = UniqueTempPath("probe.wav");
    WriteBytes(good, withJunk);
    EXPECT_TRUE(IsWavFile(U16(good)));
    const std::string text = UniqueTempPath("probe.txt");
    // Five bytes, less than a RIFF header. This, a missing file and a folder must all give a plain
    // false.
    WriteBytes(text, Bytes{'h', 'e', 'l', 'l', 'o'});
    EXPECT_FALSE(IsWavFile(U16(text)));
    EXPECT_FALSE(IsWavFile(U16(UniqueTempPath("missing.wav"))));
    EXPECT_FALSE(IsWavFile(U16(ProcessTempDir().path())));
}

TEST(WavHeader, FileAndMemoryWalksAgree) {
    const std::string path = TUNELUME_TEST_DATA "/engine/ms_stereo_8k.wav";
    const Bytes bytes = ReadBytes(path);
    WavHeader fromMemory;
    ASSERT_TRUE(Parse(bytes, fromMemory));
    FileReader f;
    ASSERT_TRUE(f.Open(U16(path)));
    FileByteInput in(f);
    WavHeader fromFile;
    ASSERT_TRUE(ParseWavHeader(in, fromFile));
    EXPECT_EQ(fromFile.dataStart, fromMemory.dataStart);
    EXPECT_EQ(fromFile.dataSize, fromMemory.dataSize);
    EXPECT_EQ(fromFile.totalSamples, fromMemory.totalSamples);
    // The parse leaves the file positioned at the first data byte, so reading can go on from there
    // without a seek.
    EXPECT_EQ(f.Seek(0, FileReader::kCurrent), fromFile.dataStart);
    // Tag 2 is Microsoft ADPCM.
    EXPECT_EQ(fromFile.tag, 2);
    // Four blocks of 1012 frames. It isn't a multiple of 8000, so the whole-second count can't
    // have produced it.
    EXPECT_EQ(fromFile.totalSamples, 4048);   // ffmpeg's "fact"
}

}  // namespace
}  // namespace tl::test
