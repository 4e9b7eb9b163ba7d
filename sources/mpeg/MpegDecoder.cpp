/*
 * Decodes one MPEG frame per call through libmad and writes it as interleaved 16-bit PCM. A call
 * first flushes what the previous frame left over, then decodes, equalises and synthesises the
 * next frame and writes as much as fits. The leftover samples stay in synth_ and pending_ counts
 * them per channel, so no new frame may be synthesised until it is zero.
 */
#include "sources/mpeg/MpegDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace tl {
namespace {

// libmad's 28 fraction bits to 16-bit: round at the last kept bit, clip, shift.
inline int16_t ToPcm16(int64_t s) {
    // 4096 is half of the 13 bits shifted out. Full scale 0x10000000 clips to 32767, and
    // 0x08000000 becomes 16384. The 64-bit type keeps the addition from overflowing.
    s += 4096;
    s = std::clamp<int64_t>(s, -0x10000000, 0x0FFFFFFF);
    return static_cast<int16_t>(s >> 13);
}

inline void Put16(uint8_t* p, int16_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 2);
    } else {
        p[0] = static_cast<uint8_t>(v & 0xFF);
        p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
}

}  // namespace

std::unique_ptr<MpegDecoder> MpegDecoder::Create() {
    return std::unique_ptr<MpegDecoder>(new (std::nothrow) MpegDecoder());
}

MpegDecoder::MpegDecoder() {
    mad_stream_init(&stream_);
    mad_frame_init(&frame_);
    mad_synth_init(&synth_);
}

MpegDecoder::~MpegDecoder() {
    mad_synth_finish(&synth_);
    mad_frame_finish(&frame_);
    mad_stream_finish(&stream_);
}

int MpegDecoder::Channels() const {
    // Without a fixed count this depends on the last synthesised frame, so it has meaning only
    // after one.
    return outChannels_ == 1 || outChannels_ == 2 ? outChannels_ : synth_.pcm.channels;
}

void MpegDecoder::Convert(int from, int n, uint8_t* out) const {
    const mad_pcm& pcm = synth_.pcm;
    const mad_fixed_t* left = pcm.samples[0] + from;
    // A mono frame uses its single channel for both sides of stereo output.
    const mad_fixed_t* right = pcm.samples[pcm.channels == 2 ? 1 : 0] + from;
    const int channels = Channels();
    if (channels == 2) {
        for (int i = 0; i < n; ++i, out += 4) {
            Put16(out, ToPcm16(left[i]));
            Put16(out + 2, ToPcm16(right[i]));
        }
    } else if (pcm.channels == 2) {
        for (int i = 0; i < n; ++i, out += 2) Put16(out, ToPcm16((int64_t{left[i]} + right[i]) / 2));
    } else {
        for (int i = 0; i < n; ++i, out += 2) Put16(out, ToPcm16(left[i]));
    }
}

size_t MpegDecoder::WritePending(uint8_t* out, size_t space) {
    const size_t frameBytes = size_t(Channels()) * 2;
    const int n = static_cast<int>(std::min<size_t>(pending_, space / frameBytes));
    // The unwritten samples are the tail of the frame. With 1152 stereo samples and 4000 bytes of
    // room, 1000 are written and 152 stay pending; the next call starts at sample 1000.
    Convert(synth_.pcm.length - pending_, n, out);
    pending_ -= n;
    return size_t(n) * frameBytes;
}

MpegDecoder::Result MpegDecoder::Decode(const uint8_t* in, size_t len, uint8_t* out, size_t space,
                                        size_t& consumed, size_t& produced) {
    consumed = 0;
    produced = 0;
    if (pending_ > 0) {
        produced = WritePending(out, space);
        out += produced;
        space -= produced;
        if (pending_ > 0) return kOutputFull;
        // A call without input is a pure flush, which RunMpegDecodePass makes after kOutputFull.
        if (len == 0) return kFrame;
    }
    if (in == nullptr || len == 0) return kNeedInput;

    mad_stream_buffer(&stream_, in, len);
    if (mad_frame_decode(&frame_, &stream_) != 0) {
        // On an error consumed stays 0: the caller offers the same bytes again with more behind
        // them, or steps forward itself.
        if (stream_.error == MAD_ERROR_BUFLEN) return kNeedInput;
        return MAD_RECOVERABLE(stream_.error) ? kRecoverable : kFatal;
    }
    // The equaliser works on subband samples, so it must run before synthesis turns them into PCM.
    eq_.Apply(frame_.sbsample, MAD_NCHANNELS(&frame_.header), MAD_NSBSAMPLES(&frame_.header));
    mad_synth_frame(&synth_, &frame_);
    consumed = static_cast<size_t>(stream_.next_frame - in);

    pending_ = synth_.pcm.length;
    // Added, not assigned, because the flush above may already have written bytes in this call.
    produced += WritePending(out, space);
    return pending_ > 0 ? kOutputFull : kFrame;
}

}  // namespace tl
