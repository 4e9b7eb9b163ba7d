#include "sources/ogg/OggStreamDecoder.h"

#include <algorithm>

#include <tremor/ivorbiscodec.h>

#include "sources/ogg/OggFileIo.h"

namespace tl {

namespace {
enum class Headers { kDone, kMore, kBroken };
}  // namespace

struct OggStreamDecoder::State {
    ogg_sync_state oy{};
    ogg_stream_state os{};
    vorbis_info vi{};
    vorbis_comment vc{};
    vorbis_dsp_state vd{};
    vorbis_block vb{};
    bool streamInit = false;   // os, vi and vc hold a logical stream
    bool synthInit = false;    // vd and vb are ready (all three headers read)
    int headers = 0;           // headers read after the identification header; -1: broken
    bool lastPageIn = false;   // the logical stream's final page has been fed
    int commentsTaken = 0;     // user comments ReadComments has handed out
    char* window = nullptr;    // valid while windowOpen
    bool windowOpen = false;
    uint32_t inputSize = 0;

    State() { ogg_sync_init(&oy); }
    ~State() {
        ClearLogical();
        ogg_sync_clear(&oy);
    }

    void FreshWindow() {
        window = ogg_sync_buffer(&oy, kWindowBytes);
        windowOpen = window != nullptr;
        inputSize = windowOpen ? kWindowBytes : 0;
    }
    void CloseWindow() {
        windowOpen = false;
        inputSize = 0;
    }
    // Hands the caller's bytes to the sync layer.
    void TakeInput() {
        if (windowOpen && inputSize > 0) ogg_sync_wrote(&oy, static_cast<long>(inputSize));
        CloseWindow();
    }

    void ClearLogical() {
        if (synthInit) {
            vorbis_block_clear(&vb);
            vorbis_dsp_clear(&vd);
        }
        if (streamInit) {
            ogg_stream_clear(&os);
            vorbis_comment_clear(&vc);
            vorbis_info_clear(&vi);
        }
        synthInit = streamInit = false;
        headers = 0;
        lastPageIn = false;
        commentsTaken = 0;
    }

    // A logical stream from its first page, which must carry a Vorbis identification header.
    bool StartLogical(ogg_page& og) {
        ClearLogical();
        ogg_stream_init(&os, ogg_page_serialno(&og));
        vorbis_info_init(&vi);
        vorbis_comment_init(&vc);
        streamInit = true;
        ogg_packet op;
        if (ogg_stream_pagein(&os, &og) != 0 || ogg_stream_packetout(&os, &op) != 1 ||
            vorbis_synthesis_headerin(&vi, &vc, &op) != 0) {
            ClearLogical();
            return false;
        }
        lastPageIn = ogg_page_eos(&og) != 0;
        return true;
    }

    // The comment and setup headers, from packets already framed and from pages in the sync layer.
    Headers ReadHeaders() {
        while (headers >= 0 && headers < 2) {
            ogg_packet op;
            const int r = ogg_stream_packetout(&os, &op);
            if (r == 1) {
                if (vorbis_synthesis_headerin(&vi, &vc, &op) != 0) {
                    headers = -1;
                    break;
                }
                ++headers;
                continue;
            }
            if (r < 0) {
                headers = -1;
                break;
            }
            ogg_page og;
            const int p = ogg_sync_pageout(&oy, &og);
            if (p == 0) return Headers::kMore;
            if (p < 0 || ogg_page_serialno(&og) != os.serialno) continue;   // resync; another stream
            if (ogg_stream_pagein(&os, &og) != 0) continue;
            if (ogg_page_eos(&og)) lastPageIn = true;
        }
        if (headers < 0) return Headers::kBroken;
        if (!synthInit) {
            if (vorbis_synthesis_init(&vd, &vi) != 0) {
                headers = -1;
                return Headers::kBroken;
            }
            vorbis_block_init(&vd, &vb);
            synthInit = true;
        }
        return Headers::kDone;
    }

    // Moves decoded samples into dst after `written`; false when some had to stay behind.
    bool CopyOut(std::span<uint8_t> dst, uint32_t& written) {
        const int channels = vi.channels;
        const size_t frameBytes = static_cast<size_t>(channels) * 2;
        ogg_int32_t** pcm = nullptr;
        int n;
        while ((n = vorbis_synthesis_pcmout(&vd, &pcm)) > 0) {
            const size_t fit = (dst.size() - written) / frameBytes;
            const int k = static_cast<int>(std::min<size_t>(static_cast<size_t>(n), fit));
            uint8_t* out = dst.data() + written;
            for (int c = 0; c < channels; ++c) {
                const ogg_int32_t* src = pcm[c];
                uint8_t* o = out + 2 * c;
                for (int j = 0; j < k; ++j, o += frameBytes) {
                    const int32_t v = std::clamp<int32_t>(src[j] >> 9, -32768, 32767);
                    o[0] = static_cast<uint8_t>(v & 0xFF);
                    o[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
                }
            }
            vorbis_synthesis_read(&vd, k);
            written += static_cast<uint32_t>(static_cast<size_t>(k) * frameBytes);
            if (k < n) return false;
        }
        return true;
    }
};

OggStreamDecoder::OggStreamDecoder() : s_(std::make_unique<State>()) { s_->FreshWindow(); }

OggStreamDecoder::~OggStreamDecoder() = default;

std::span<uint8_t> OggStreamDecoder::InputWindow() {
    if (!s_->windowOpen) return {};
    return {reinterpret_cast<uint8_t*>(s_->window), kWindowBytes};
}

uint32_t OggStreamDecoder::InputSize() const { return s_->inputSize; }

void OggStreamDecoder::SetInputSize(uint32_t bytes) {
    // Bytes can only be declared into a window the decoder handed out.
    if (s_->windowOpen) s_->inputSize = std::min(bytes, kWindowBytes);
}

bool OggStreamDecoder::Begin() {
    State& s = *s_;
    s.TakeInput();
    ogg_page og;
    int p;
    while ((p = ogg_sync_pageout(&s.oy, &og)) < 0) {
    }
    if (p == 0 || !s.StartLogical(og) || s.ReadHeaders() == Headers::kBroken) {
        s.ClearLogical();
        ogg_sync_reset(&s.oy);
        s.FreshWindow();
        return false;
    }
    s.FreshWindow();
    return true;
}

OggStreamInfo OggStreamDecoder::GetInfo() const {
    const State& s = *s_;
    if (!s.streamInit) return {};
    return {s.vi.version,         s.vi.channels,      s.vi.rate,          s.vi.bitrate_upper,
            s.vi.bitrate_nominal, s.vi.bitrate_lower, s.vi.bitrate_window};
}

VorbisCommentSlots OggStreamDecoder::ReadComments() {
    State& s = *s_;
    VorbisCommentSlots slots;
    if (!s.streamInit) return slots;
    const std::vector<std::string_view> views = CommentViews(&s.vc, s.commentsTaken);
    AddVorbisComments(views, slots);
    s.commentsTaken = std::max(s.commentsTaken, s.vc.comments);
    return slots;
}

OggStreamDecoder::Result OggStreamDecoder::DecodePcm(std::span<uint8_t> dst, uint32_t& written) {
    State& s = *s_;
    written = 0;
    s.TakeInput();
    for (;;) {
        if (s.synthInit && !s.CopyOut(dst, written)) {
            // The rest waits in the synthesis state for the next call, which brings no input.
            s.CloseWindow();
            return kFull;
        }
        ogg_page og;
        if (!s.streamInit) {
            // Between logical streams: the next one starts with its first page.
            const int p = ogg_sync_pageout(&s.oy, &og);
            if (p < 0) continue;
            if (p == 0) break;
            if (!ogg_page_bos(&og)) continue;
            if (!s.StartLogical(og)) return kError;
            continue;
        }
        if (s.headers < 2) {
            const Headers h = s.ReadHeaders();
            if (h == Headers::kBroken) return kError;
            if (h == Headers::kMore) break;
            // A new logical stream's headers are in: the caller takes its comments before any of
            // its audio, then calls again without new input.
            s.CloseWindow();
            return kNeedInput;
        }
        ogg_packet op;
        const int r = ogg_stream_packetout(&s.os, &op);
        if (r < 0) continue;   // a gap: the packets after it still decode
        if (r == 1) {
            if (vorbis_synthesis(&s.vb, &op) == 0) vorbis_synthesis_blockin(&s.vd, &s.vb);
            continue;
        }
        if (s.lastPageIn) {
            // The logical stream has ended and everything it held has been handed out.
            s.ClearLogical();
            continue;
        }
        const int p = ogg_sync_pageout(&s.oy, &og);
        if (p < 0) continue;
        if (p == 0) break;
        if (ogg_page_bos(&og)) {
            // A new logical stream without the end of the last one.
            if (!s.StartLogical(og)) return kError;
            continue;
        }
        if (ogg_page_serialno(&og) != s.os.serialno || ogg_stream_pagein(&s.os, &og) != 0) continue;
        if (ogg_page_eos(&og)) s.lastPageIn = true;
    }
    s.FreshWindow();
    return s.windowOpen ? kNeedInput : kError;
}

}  // namespace tl
