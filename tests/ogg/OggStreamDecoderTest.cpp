// The push decoder as the stream playback drives it: bytes handed over through the input window
// 4096 at a time, PCM out, titles read after every call. Checked against Tremor's own file decode
// of the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "OggTestUtil.h"
#include "sources/ogg/OggStreamDecoder.h"

namespace tl {
namespace {

using oggtest::Append;
using oggtest::Encode;
using oggtest::EncodeSpec;
using test::Bytes;
using test::ReadBytes;

struct Pushed {
    bool begun = false;
    OggStreamInfo info;
    std::vector<int16_t> pcm;
    std::vector<std::u16string> titles;
    int fullResults = 0;
    int waitingFirst = 0;   // calls after a full result whose output came without new input
    bool error = false;
};

// The caller's side of the protocol over a byte stream, handing over at most `chunk` bytes each
// time the decoder asks (`first` to Begin).
Pushed Push(const Bytes& stream, uint32_t dstBytes = 16384, size_t chunk = 4096, size_t first = 0) {
    Pushed r;
    OggStreamDecoder d;
    size_t pos = 0;
    auto feed = [&](size_t most) {
        const std::span<uint8_t> w = d.InputWindow();
        const size_t n = std::min({w.size(), static_cast<size_t>(d.InputSize()), most, stream.size() - pos});
        if (n > 0) std::memcpy(w.data(), stream.data() + pos, n);
        pos += n;
        d.SetInputSize(static_cast<uint32_t>(n));
        return n;
    };
    EXPECT_EQ(d.InputSize(), OggStreamDecoder::kWindowBytes);
    feed(first != 0 ? first : chunk);
    r.begun = d.Begin();
    if (!r.begun) return r;
    r.info = d.GetInfo();
    Bytes dst(dstBytes);
    bool afterFull = false;
    for (int calls = 0; calls < 1000000; ++calls) {
        if (d.InputSize() != 0 && feed(chunk) == 0) break;   // the stream has ended
        const bool noInput = d.InputSize() == 0;
        uint32_t written = 0;
        const OggStreamDecoder::Result res = d.DecodePcm(dst, written);
        EXPECT_LE(written, dst.size());
        if (afterFull && noInput && written > 0) ++r.waitingFirst;
        const size_t at = r.pcm.size();
        r.pcm.resize(at + written / 2);
        if (written > 0) std::memcpy(r.pcm.data() + at, dst.data(), written);
        if (auto t = OggStreamTitle(d.ReadComments())) r.titles.push_back(*t);
        afterFull = res == OggStreamDecoder::kFull;
        if (afterFull) {
            ++r.fullResults;
            EXPECT_EQ(d.InputSize(), 0u);
        }
        if (res == OggStreamDecoder::kError) {
            r.error = true;
            break;
        }
    }
    return r;
}

class OggStreamDecoderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<test::TempDir>("oggstream");
        EncodeSpec a;
        a.seconds = 2.3;
        a.synth = "sine 300 sine 500";
        a.oggenc = "-s 11 -a 'First Band' -t 'First Song'";
        first_ = Encode(*dir_, "first.ogg", a);
        EncodeSpec b;
        b.seconds = 1.7;
        b.synth = "pinknoise pinknoise";
        b.oggenc = "-s 22 -a 'Second Band' -t 'Second Song' -b 96";
        second_ = Encode(*dir_, "second.ogg", b);
    }
    static void TearDownTestSuite() { dir_.reset(); }
    static inline std::unique_ptr<test::TempDir> dir_;
    static inline std::string first_, second_;
};

TEST_F(OggStreamDecoderTest, DecodesAFileLikeTremorsFileLayer) {
    int channels = 0;
    long rate = 0;
    const std::vector<int16_t> ref = oggtest::TremorDecode(first_, &channels, &rate);
    ASSERT_FALSE(ref.empty());
    const Pushed p = Push(ReadBytes(first_));
    ASSERT_TRUE(p.begun);
    EXPECT_FALSE(p.error);
    EXPECT_EQ(p.info.channels, channels);
    EXPECT_EQ(p.info.rate, rate);
    EXPECT_GT(p.info.bitrateNominal, 0);
    EXPECT_EQ(p.pcm, ref);
    EXPECT_EQ(p.titles, std::vector<std::u16string>{u"First Band - First Song"});
}

TEST_F(OggStreamDecoderTest, ChainedStreamGivesEachTitleOnceAndDecodesAcrossTheBoundary) {
    Bytes chain = ReadBytes(first_);
    Append(chain, ReadBytes(second_));
    std::vector<int16_t> ref = oggtest::TremorDecode(first_);
    const std::vector<int16_t> ref2 = oggtest::TremorDecode(second_);
    ref.insert(ref.end(), ref2.begin(), ref2.end());
    // Small pieces too: page and header boundaries then fall inside the hand-overs.
    for (size_t chunk : {size_t{4096}, size_t{1000}, size_t{77}}) {
        SCOPED_TRACE(chunk);
        const Pushed p = Push(chain, 16384, chunk);
        ASSERT_TRUE(p.begun);
        EXPECT_FALSE(p.error);
        EXPECT_EQ(p.titles, (std::vector<std::u16string>{u"First Band - First Song", u"Second Band - Second Song"}));
        EXPECT_EQ(p.pcm, ref);
    }
}

TEST_F(OggStreamDecoderTest, FullDestinationKeepsTheRestWaitingForTheNextCall) {
    const std::vector<int16_t> ref = oggtest::TremorDecode(first_);
    // Far smaller than one decoded block: most calls end full.
    const Pushed p = Push(ReadBytes(first_), 1000);
    ASSERT_TRUE(p.begun);
    EXPECT_GT(p.fullResults, 10);
    EXPECT_GT(p.waitingFirst, 10);
    EXPECT_EQ(p.pcm, ref);
}

TEST_F(OggStreamDecoderTest, BeginRefusesWhatIsNotOggVorbisAndCanBeTriedAgain) {
    OggStreamDecoder d;
    std::mt19937 rng(5);
    std::span<uint8_t> w = d.InputWindow();
    ASSERT_EQ(w.size(), OggStreamDecoder::kWindowBytes);
    for (auto& b : w) b = static_cast<uint8_t>(rng());
    d.SetInputSize(4096);
    EXPECT_FALSE(d.Begin());
    EXPECT_EQ(d.InputSize(), OggStreamDecoder::kWindowBytes);
    EXPECT_EQ(d.GetInfo().channels, 0);

    // An Ogg stream of something else.
    const Bytes other = oggtest::PagesOf(5, {Bytes{'h', 'e', 'l', 'l', 'o'}, Bytes(100, 1)});
    w = d.InputWindow();
    std::memcpy(w.data(), other.data(), other.size());
    d.SetInputSize(static_cast<uint32_t>(other.size()));
    EXPECT_FALSE(d.Begin());

    // The real thing after both.
    const Bytes real = ReadBytes(first_);
    w = d.InputWindow();
    std::memcpy(w.data(), real.data(), 4096);
    d.SetInputSize(4096);
    EXPECT_TRUE(d.Begin());
    EXPECT_EQ(d.GetInfo().rate, 44100);
}

TEST_F(OggStreamDecoderTest, BeginWithOnlyTheFirstPageReadsTheOtherHeadersLater) {
    const Bytes real = ReadBytes(first_);
    // The identification page is 58 bytes: 27 of header, one lacing value, 30 of packet.
    const Pushed p = Push(real, 16384, 58);
    ASSERT_TRUE(p.begun);
    EXPECT_EQ(p.info.channels, 2);
    EXPECT_EQ(p.pcm, oggtest::TremorDecode(first_));
}

TEST_F(OggStreamDecoderTest, ChainedStreamThatIsNotVorbisIsAnError) {
    Bytes chain = ReadBytes(first_);
    Append(chain, oggtest::PagesOf(99, {Bytes{'h', 'e', 'l', 'l', 'o'}, Bytes(100, 1)}));
    const Pushed p = Push(chain);
    ASSERT_TRUE(p.begun);
    EXPECT_TRUE(p.error);
    // What came before is all there.
    EXPECT_EQ(p.pcm, oggtest::TremorDecode(first_));
}

TEST_F(OggStreamDecoderTest, DamagedBytesNeverHangOrCrash) {
    const Bytes real = ReadBytes(first_);
    const std::vector<int16_t> ref = oggtest::TremorDecode(first_);
    std::mt19937 rng(11);
    for (int round = 0; round < 30; ++round) {
        Bytes b = real;
        // Flips in the audio pages (after the headers), a cut, or a stretch of garbage.
        for (int i = 0; i < 20; ++i) b[5000 + rng() % (b.size() - 5000)] ^= static_cast<uint8_t>(1 + rng() % 255);
        if (round % 3 == 1) b.resize(5000 + rng() % (b.size() - 5000));
        if (round % 3 == 2) {
            Bytes junk(3000);
            for (auto& j : junk) j = static_cast<uint8_t>(rng());
            b.insert(b.begin() + 6000, junk.begin(), junk.end());
        }
        const Pushed p = Push(b, 3000, 1 + rng() % 4096, 4096);
        ASSERT_TRUE(p.begun);
        // Damage loses samples, it does not make up many.
        EXPECT_LE(p.pcm.size(), ref.size() + 2 * 4096);
    }
}

}  // namespace
}  // namespace tl
