// WAVE format tags to PCM through libavcodec. Compressed data goes to the decoder one block per
// packet (the last, possibly short, block too); PCM-like formats go in as runs of whole frames.
// Output that does not fit the caller's buffer is held back and delivered first next time.
#include "platform/WaveCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace tl {

namespace {

constexpr uint16_t kTagPcm = 0x0001;
constexpr uint16_t kTagMsAdpcm = 0x0002;
constexpr uint16_t kTagFloat = 0x0003;
constexpr uint16_t kTagAlaw = 0x0006;
constexpr uint16_t kTagMulaw = 0x0007;
constexpr uint16_t kTagImaAdpcm = 0x0011;
constexpr uint16_t kTagGsm610 = 0x0031;
constexpr uint16_t kTagMsnAudio = 0x0032;
constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr uint32_t kMaxSourceChunk = 4096;

// The tail of the sub-format GUID that every tag-derived sub-format shares.
constexpr uint8_t kGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened to unsigned first, because shifting a set high bit into a signed int
// would not give a plain 32-bit value.
uint32_t Rd32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// What libavcodec needs for a format, and how its blocks are laid out.
struct CodecChoice {
    AVCodecID id = AV_CODEC_ID_NONE;
    bool pcmLike = false;        // a "block" is one frame; any run of frames decodes alone
    int frameBytes = 0;          // pcmLike: bytes per frame
    bool pcm8 = false;           // 8-bit PCM: delivered as 8-bit
};

// Fills c for a format this codec accepts. On false, c may be partly filled and must not be used.
bool Choose(const WaveFormat& f, CodecChoice& c) {
    if (f.channels < 1 || f.channels > 8 || f.sampleRate < 1 || f.sampleRate > 768000) return false;
    // Odd widths round up to their container: 20-bit PCM gives (20 + 7) / 8 = 3 bytes and is read
    // as 24-bit.
    const int bytes = (f.bits + 7) / 8;
    switch (f.EffectiveTag()) {
    case kTagPcm:
        c.pcmLike = true;
        c.frameBytes = bytes * f.channels;
        switch (bytes) {
        case 1: c.id = AV_CODEC_ID_PCM_U8; c.pcm8 = true; break;
        case 2: c.id = AV_CODEC_ID_PCM_S16LE; break;
        case 3: c.id = AV_CODEC_ID_PCM_S24LE; break;
        case 4: c.id = AV_CODEC_ID_PCM_S32LE; break;
        case 8: c.id = AV_CODEC_ID_PCM_S64LE; break;
        default: return false;
        }
        return true;
    case kTagFloat:
        c.pcmLike = true;
        c.frameBytes = bytes * f.channels;
        if (f.bits == 32) c.id = AV_CODEC_ID_PCM_F32LE;
        else if (f.bits == 64) c.id = AV_CODEC_ID_PCM_F64LE;
        else return false;
        return true;
    case kTagAlaw:
    case kTagMulaw:
        c.pcmLike = true;
        // A-law and mu-law use one byte per sample, so the bits field is not consulted.
        c.frameBytes = f.channels;
        c.id = f.EffectiveTag() == kTagAlaw ? AV_CODEC_ID_PCM_ALAW : AV_CODEC_ID_PCM_MULAW;
        return true;
    case kTagMsAdpcm: c.id = AV_CODEC_ID_ADPCM_MS; break;
    case kTagImaAdpcm: c.id = AV_CODEC_ID_ADPCM_IMA_WAV; break;
    case kTagGsm610:
    case kTagMsnAudio: c.id = AV_CODEC_ID_GSM_MS; break;
    case 0x0020: c.id = AV_CODEC_ID_ADPCM_YAMAHA; break;
    case 0x0022: c.id = AV_CODEC_ID_TRUESPEECH; break;
    case 0x0045: c.id = AV_CODEC_ID_ADPCM_G726; break;
    case 0x0061: c.id = AV_CODEC_ID_ADPCM_IMA_DK4; break;
    case 0x0062: c.id = AV_CODEC_ID_ADPCM_IMA_DK3; break;
    case 0x0200: c.id = AV_CODEC_ID_ADPCM_CT; break;
    default: return false;
    }
    // Compressed data is cut into blocks: a block size of 0 cannot be cut.
    return f.blockAlign > 0;
}

void QuietLibav() {
    static std::once_flag once;
    // The libav log level is global to the process, so setting it once is enough.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Frees the decoder state in every case.
struct DecoderDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using DecoderPtr = std::unique_ptr<AVCodecContext, DecoderDeleter>;

// Returns an opened decoder, or null on failure; the owning pointer frees a half-configured
// context on the early returns. The codec data is copied, so the format's view need not outlive
// this call.
DecoderPtr OpenDecoder(const WaveFormat& f, const CodecChoice& c) {
    QuietLibav();
    const AVCodec* codec = avcodec_find_decoder(c.id);
    if (!codec) return nullptr;
    DecoderPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) return nullptr;
    ctx->sample_rate = static_cast<int>(f.sampleRate);
    av_channel_layout_default(&ctx->ch_layout, f.channels);
    ctx->block_align = c.pcmLike ? c.frameBytes : f.blockAlign;
    ctx->bits_per_coded_sample = f.bits;
    ctx->bit_rate = static_cast<int64_t>(f.avgBytesPerSec) * 8;
    if (!c.pcmLike && !f.extra.empty()) {
        // The context frees extradata with libav's allocator, so it must come from av_mallocz. The
        // zeroed padding is required because decoders may read beyond the stated size.
        ctx->extradata = static_cast<uint8_t*>(av_mallocz(f.extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!ctx->extradata) return nullptr;
        std::memcpy(ctx->extradata, f.extra.data(), f.extra.size());
        ctx->extradata_size = static_cast<int>(f.extra.size());
    }
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
    return ctx;
}

// Samples per compressed block where the layout says it; 0 when only decoding would tell.
uint32_t SamplesPerBlock(const WaveFormat& f, const CodecChoice& c) {
    const int ch = f.channels, ba = f.blockAlign;
    switch (c.id) {
    case AV_CODEC_ID_ADPCM_IMA_WAV: {
        const int bps = f.bits >= 2 && f.bits <= 5 ? f.bits : 4;
        // Each channel has a 4-byte header that holds its first sample; the rest is packed codes.
        // A mono block of 256 bytes at 4 bits gives 1 + 252 * 8 / 4 = 505 samples.
        return ba > 4 * ch ? static_cast<uint32_t>(1 + (ba - 4 * ch) * 8 / (bps * ch)) : 1;
    }
    case AV_CODEC_ID_ADPCM_MS:
        // Each channel has a 7-byte header that carries two samples, then two samples per byte. A
        // mono block of 256 bytes gives 2 + 249 * 2 = 500.
        return ba > 7 * ch ? static_cast<uint32_t>(2 + (ba - 7 * ch) * 2 / ch) : 2;
    case AV_CODEC_ID_GSM_MS:
        // A 65-byte block holds 320 samples; the lower bound keeps a smaller block size from
        // giving 0.
        return static_cast<uint32_t>(std::max(1, ba / 65) * 320);
    default:
        // Estimated from the byte rate, rounded up so a chunk never asks for more than it gets.
        if (f.avgBytesPerSec == 0) return 0;
        // With 32-byte blocks, 8000 Hz and 1067 bytes per second, (256000 + 1066) / 1067 gives
        // 240. The product is taken in 64 bits because block size times rate can exceed 32.
        return static_cast<uint32_t>((static_cast<uint64_t>(ba) * f.sampleRate + f.avgBytesPerSec - 1) / f.avgBytesPerSec);
    }
}

// Needed for float input, where full scale 1.0 becomes 32768, one more than 16 bits can hold.
inline int16_t Clip16(long v) { return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767)); }

// One decoded sample as 16-bit, the way ffmpeg's own sample conversion rounds it.
int16_t SampleAt(const AVFrame* fr, AVSampleFormat fmt, int ch, int i, int channels) {
    const bool planar = av_sample_fmt_is_planar(fmt);
    const int plane = planar ? ch : 0;
    // Planar frames keep each channel in its own plane. Interleaved ones share plane 0, where
    // frame 3 of channel 1 in stereo is at index 3 * 2 + 1 = 7.
    const int idx = planar ? i : i * channels + ch;
    const uint8_t* d = fr->extended_data[plane];
    switch (av_get_packed_sample_fmt(fmt)) {
    // Unsigned 8-bit is centred on 128: 0 becomes -32768 and 255 becomes 32512.
    case AV_SAMPLE_FMT_U8: return static_cast<int16_t>((d[idx] - 128) * 256);
    case AV_SAMPLE_FMT_S16: { int16_t v; std::memcpy(&v, d + 2 * idx, 2); return v; }
    // The wider integer types keep only their top 16 bits, without rounding.
    case AV_SAMPLE_FMT_S32: { int32_t v; std::memcpy(&v, d + 4 * idx, 4); return static_cast<int16_t>(v >> 16); }
    case AV_SAMPLE_FMT_S64: { int64_t v; std::memcpy(&v, d + 8 * idx, 8); return static_cast<int16_t>(v >> 48); }
    case AV_SAMPLE_FMT_FLT: { float v; std::memcpy(&v, d + 4 * idx, 4); return Clip16(std::lrintf(v * 32768.0f)); }
    case AV_SAMPLE_FMT_DBL: { double v; std::memcpy(&v, d + 8 * idx, 8); return Clip16(std::lrint(v * 32768.0)); }
    default: return 0;
    }
}

}  // namespace

uint16_t WaveFormat::EffectiveTag() const {
    // 22 bytes are needed: 6 for the valid bits and channel mask, then the 16-byte GUID.
    if (tag != kTagExtensible || extra.size() < 22) return tag;
    const uint8_t* guid = extra.data() + 6;
    // The tag sits in the low half of the GUID's first 32 bits. The high half must be zero and the
    // tail must match, or the sub-format does not stand for a tag.
    if (Rd16(guid + 2) != 0 || std::memcmp(guid + 4, kGuidTail, sizeof kGuidTail) != 0) return tag;
    return Rd16(guid);
}

bool WaveFormat::Parse(std::span<const uint8_t> body, WaveFormat& out) {
    if (body.size() < 14) return false;
    WaveFormat f;
    const uint8_t* p = body.data();
    f.tag = Rd16(p);
    f.channels = Rd16(p + 2);
    f.sampleRate = Rd32(p + 4);
    f.avgBytesPerSec = Rd32(p + 8);
    f.blockAlign = Rd16(p + 12);
    if (body.size() >= 16) f.bits = Rd16(p + 14);
    if (body.size() >= 18) {
        // A stated length beyond the end of the body is cut to what is there, so a truncated chunk
        // cannot cause a read past it.
        const size_t cb = std::min<size_t>(Rd16(p + 16), body.size() - 18);
        f.extra = body.subspan(18, cb);
    }
    out = f;
    return true;
}

// The state of one open stream. It exists only after a successful Open, so the other methods test
// impl_ to see whether the stream is open.
struct WaveCodec::Impl {
    DecoderPtr ctx;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    CodecChoice choice;
    int channels = 0;
    int blockAlign = 0;          // source bytes per block (one frame when pcmLike)
    uint32_t samplesPerBlock = 0;
    PcmFormat out;
    std::vector<uint8_t> packetBytes;   // input with libavcodec's padding
    std::vector<uint8_t> held;          // converted output waiting for room, from heldPos
    size_t heldPos = 0;

    size_t HeldSize() const { return held.size() - heldPos; }

    // Both free calls accept null, which lets Open abandon an Impl whose allocations partly
    // failed.
    ~Impl() {
        av_packet_free(&packet);
        av_frame_free(&frame);
    }

    uint32_t OutFrameBytes() const { return static_cast<uint32_t>(out.channels * (out.bits / 8)); }

    // Appends one decoded frame's samples in the output format.
    void Emit(const AVFrame* fr, uint8_t* dst, uint32_t cap, uint32_t& produced) {
        const AVSampleFormat fmt = static_cast<AVSampleFormat>(fr->format);
        const int frameChannels = fr->ch_layout.nb_channels;
        const uint32_t frameBytes = OutFrameBytes();
        uint8_t one[16];   // up to 8 channels of 16 bits
        for (int i = 0; i < fr->nb_samples; ++i) {
            for (int ch = 0; ch < out.channels; ++ch) {
                // If a frame has fewer channels than the output, its last channel fills the
                // remaining ones.
                const int src = std::min(ch, frameChannels - 1);
                if (out.bits == 8) {
                    if (av_get_packed_sample_fmt(fmt) == AV_SAMPLE_FMT_U8) {
                        const bool planar = av_sample_fmt_is_planar(fmt);
                        one[ch] = fr->extended_data[planar ? src : 0][planar ? i : i * frameChannels + src];
                    } else {
                        // The high byte is moved back to the unsigned range: -32768 becomes 0 and
                        // silence becomes 128.
                        one[ch] = static_cast<uint8_t>((SampleAt(fr, fmt, src, i, frameChannels) >> 8) + 128);
                    }
                } else {
                    const int16_t s = SampleAt(fr, fmt, src, i, frameChannels);
                    std::memcpy(one + 2 * ch, &s, 2);
                }
            }
            // Once one output frame fails to fit, produced stops growing, so the later ones go to
            // held as well and the order is kept.
            if (produced + frameBytes <= cap) {
                std::memcpy(dst + produced, one, frameBytes);
                produced += frameBytes;
            } else {
                held.insert(held.end(), one, one + frameBytes);
            }
        }
    }

    // Decodes one packet. A block the decoder rejects is skipped (a damaged block is not fatal).
    bool Decode(const uint8_t* src, uint32_t bytes, uint8_t* dst, uint32_t cap, uint32_t& produced) {
        // The packet has no reference-counted buffer and only points into packetBytes, so those
        // bytes must stay put until the send is done. The copy also provides the padding that the
        // caller's buffer may lack.
        packetBytes.assign(src, src + bytes);
        packetBytes.resize(bytes + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        packet->data = packetBytes.data();
        packet->size = static_cast<int>(bytes);
        int err = avcodec_send_packet(ctx.get(), packet);
        if (err == AVERROR(ENOMEM)) return false;
        if (err < 0 && err != AVERROR(EAGAIN)) return true;
        // One packet can yield several frames or none. Draining until the decoder asks for more
        // input leaves it ready for the next packet.
        for (;;) {
            err = avcodec_receive_frame(ctx.get(), frame);
            if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) break;
            if (err == AVERROR(ENOMEM)) return false;
            if (err < 0) break;
            // With no channels, Emit would compute source channel -1.
            if (frame->ch_layout.nb_channels > 0) Emit(frame, dst, cap, produced);
            av_frame_unref(frame);
        }
        return true;
    }
};

WaveCodec::WaveCodec() = default;
WaveCodec::~WaveCodec() = default;

bool WaveCodec::SuggestPcm(std::span<const uint8_t> fmtBody, PcmFormat& out) {
    WaveFormat f;
    CodecChoice c;
    if (!WaveFormat::Parse(fmtBody, f) || !Choose(f, c)) return false;
    // Opens a decoder and drops it at once: a known tag is not enough, since the library may lack
    // the decoder or refuse the parameters. out is written only after this succeeds.
    if (!OpenDecoder(f, c)) return false;
    out.channels = f.channels;
    out.sampleRate = static_cast<int>(f.sampleRate);
    out.bits = c.pcm8 ? 8 : 16;
    return true;
}

bool WaveCodec::Open(std::span<const uint8_t> fmtBody, const PcmFormat& out) {
    // The old stream goes first, so a failed Open leaves the codec closed.
    Close();
    WaveFormat f;
    CodecChoice c;
    if (!WaveFormat::Parse(fmtBody, f) || !Choose(f, c)) return false;
    // Nothing here resamples or remixes, so rate and channel count must equal the source's; only
    // the sample width may differ.
    if (out.channels != f.channels || out.sampleRate != static_cast<int>(f.sampleRate) ||
        (out.bits != 8 && out.bits != 16))
        return false;
    auto impl = std::make_unique<Impl>();
    impl->ctx = OpenDecoder(f, c);
    impl->packet = av_packet_alloc();
    impl->frame = av_frame_alloc();
    if (!impl->ctx || !impl->packet || !impl->frame) return false;
    impl->choice = c;
    impl->channels = f.channels;
    impl->blockAlign = c.pcmLike ? c.frameBytes : f.blockAlign;
    impl->samplesPerBlock = c.pcmLike ? 1 : SamplesPerBlock(f, c);
    impl->out = out;
    impl_ = std::move(impl);
    return true;
}

// For mono blocks of 256 bytes and 505 samples, 4096 bytes of 16-bit output are 2048 frames. That
// is room for 2048 / 505 = 4 blocks, so the answer is 1024.
uint32_t WaveCodec::SourceSizeFor(uint32_t outputBytes) const {
    if (!impl_) return 0;
    const Impl& m = *impl_;
    // Convert delivers held output first, so that part of the room is already spoken for.
    const uint32_t held = static_cast<uint32_t>(std::min<size_t>(m.HeldSize(), outputBytes));
    const uint32_t frames = (outputBytes - held) / m.OutFrameBytes();
    const uint32_t block = static_cast<uint32_t>(m.blockAlign);
    // The source reads at most this much at a time; a cut inside a block would split it.
    const uint32_t chunkLimit = std::max(block, kMaxSourceChunk / block * block);
    if (m.choice.pcmLike) return std::min(frames * block, chunkLimit);
    // With the length unknown, one block is asked for whatever the room, but only once the held
    // output is gone; any excess is held for later calls.
    if (m.samplesPerBlock == 0) return m.HeldSize() == 0 ? block : 0;
    return std::min(frames / m.samplesPerBlock * block, chunkLimit);
}

bool WaveCodec::Convert(const uint8_t* src, uint32_t srcBytes, uint8_t* dst, uint32_t dstCapacity, uint32_t& produced) {
    produced = 0;
    // A null pointer is accepted where its size is 0, as in a call that only drains held output.
    if (!impl_ || (srcBytes > 0 && !src) || (dstCapacity > 0 && !dst)) return false;
    Impl& m = *impl_;
    // Held-back output first; whole output frames only.
    const uint32_t frameBytes = m.OutFrameBytes();
    // With 4-byte frames a capacity of 1002 becomes 1000, so a frame is not split between the
    // caller's buffer and held.
    const uint32_t cap = dstCapacity / frameBytes * frameBytes;
    if (m.HeldSize() > 0) {
        // Taken from the front by an offset: a large backlog drains in linear time.
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(m.HeldSize(), cap));
        std::memcpy(dst, m.held.data() + m.heldPos, n);
        m.heldPos += n;
        produced = n;
    }
    // If output is still held, produced already equals cap, so newly decoded samples line up
    // behind it. Only an emptied buffer is rewound.
    if (m.HeldSize() == 0) {
        m.held.clear();
        m.heldPos = 0;
    }
    const uint32_t block = static_cast<uint32_t>(m.blockAlign);
    if (m.choice.pcmLike) {
        // Bytes of an incomplete frame at the end are dropped, not kept for the next call: with
        // 4-byte frames, 4099 bytes decode as 4096.
        const uint32_t whole = srcBytes / block * block;
        return whole == 0 || m.Decode(src, whole, dst, cap, produced);
    }
    for (uint32_t pos = 0; pos < srcBytes; pos += block) {
        if (!m.Decode(src + pos, std::min(block, srcBytes - pos), dst, cap, produced)) return false;
    }
    return true;
}

void WaveCodec::Reset() {
    if (!impl_) return;
    // Flushing clears what the decoder carries from earlier packets. Together with dropping the
    // held output, this keeps sound from before the reset out of the next Convert, while the
    // stream stays open.
    avcodec_flush_buffers(impl_->ctx.get());
    impl_->held.clear();
    impl_->heldPos = 0;
}

uint32_t WaveCodec::HeldBytes() const {
    return impl_ ? static_cast<uint32_t>(impl_->HeldSize()) : 0;
}

void WaveCodec::Close() { impl_.reset(); }

bool WaveCodec::IsOpen() const { return impl_ != nullptr; }

}  // namespace tl
