#include "plugins/av/AvDecoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "plugins/av/AdtsLength.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace tlav {

namespace {
// Failures in a row (unreadable packets, frames that do not decode) after which a file is given
// up: a damaged stretch is skipped, a file of nothing but damage is not read to its end.
constexpr int kMaxErrors = 100;
// Timestamps of a damaged file can say anything: positions are kept to a range where sums of
// them cannot overflow (2^50 samples is centuries of sound).
constexpr int64_t kFarSamples = int64_t(1) << 50;
// What a decoder needs before a seek target to sound right there: AAC's overlapped transform, and
// the 80 ms Opus recommends. FLAC and ALAC frames stand alone.
int64_t PrerollSamples(AVCodecID id, int rate) {
    if (id == AV_CODEC_ID_AAC) return 2048;
    if (id == AV_CODEC_ID_OPUS) return static_cast<int64_t>(rate) * 80 / 1000;
    return 0;
}
}  // namespace

std::unique_ptr<AvDecoder> AvDecoder::Open(const std::string& nativePath) {
    std::unique_ptr<AvDecoder> d(new AvDecoder());
    if (!d->Setup(nativePath)) return nullptr;
    return d;
}

bool AvDecoder::Setup(const std::string& nativePath) {
    input_ = AvInput::Open(nativePath);
    if (!input_) return false;
    AVFormatContext* fmt = input_->Context();
    // ADTS carries rate and channels in its frames only: a few are read to learn them.
    if (avformat_find_stream_info(fmt, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) return false;
    AVStream* st = fmt->streams[stream_];
    const AVCodecID id = st->codecpar->codec_id;
    if (id != AV_CODEC_ID_FLAC && id != AV_CODEC_ID_OPUS && id != AV_CODEC_ID_AAC && id != AV_CODEC_ID_ALAC)
        return false;
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (static_cast<int>(i) != stream_) fmt->streams[i]->discard = AVDISCARD_ALL;   // cover art, other tracks

    if (!OpenCodec()) return false;

    const int channels = codec_->ch_layout.nb_channels;
    const int rate = codec_->sample_rate;
    if (channels < 1 || rate < 1 || rate > 768000) return false;
    info_.channels = channels == 1 ? 1 : 2;
    info_.sampleRate = rate;
    frameBytes_ = static_cast<uint32_t>(info_.channels * 2);
    const int64_t bitRate = fmt->bit_rate > 0 ? fmt->bit_rate : st->codecpar->bit_rate;
    info_.kbps = static_cast<int>(std::clamp<int64_t>(bitRate / 1000, 0, 1 << 20));
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        info_.durationMs = av_rescale_q(st->duration, st->time_base, AVRational{1, 1000});
    else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        info_.durationMs = av_rescale(fmt->duration, 1000, AV_TIME_BASE);
    if (std::string_view(fmt->iformat->name) == "aac") {
        const AdtsLength adts = MeasureAdts(
            [this](int64_t at, uint8_t* buf, int64_t n) { return input_->ReadAt(at, buf, n); });
        if (adts.samples > 0 && adts.sampleRate > 0) info_.durationMs = adts.samples * 1000 / adts.sampleRate;
    }
    info_.durationMs = std::clamp<int64_t>(info_.durationMs, 0, INT32_MAX);
    prerollSamples_ = PrerollSamples(id, rate);

    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) return false;
    // The first frame sets where the file's timestamps begin, and proves the stream decodes.
    return Fill();
}

bool AvDecoder::OpenCodec() {
    avcodec_free_context(&codec_);
    const AVStream* st = input_->Context()->streams[stream_];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) return false;
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_ || avcodec_parameters_to_context(codec_, st->codecpar) < 0) return false;
    codec_->pkt_timebase = st->time_base;
    codec_->thread_count = 1;   // the decode thread is the plug-in's only thread
    return avcodec_open2(codec_, codec, nullptr) >= 0;
}

AvDecoder::~AvDecoder() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    swr_free(&swr_);
    avcodec_free_context(&codec_);
    input_.reset();
}

bool AvDecoder::Configure(const AVFrame* f) {
    const int channels = f->ch_layout.nb_channels;
    const uint64_t mask = f->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? f->ch_layout.u.mask : 0;
    if (channels < 1 || f->sample_rate < 1 || f->format < 0) return false;
    if ((swr_ || passThrough_) && f->format == inFormat_ && f->sample_rate == inRate_ && channels == inChannels_ &&
        mask == inLayoutMask_)
        return true;
    swr_free(&swr_);
    inFormat_ = f->format;
    inRate_ = f->sample_rate;
    inChannels_ = channels;
    inLayoutMask_ = mask;
    passThrough_ = f->format == AV_SAMPLE_FMT_S16 && channels == info_.channels && f->sample_rate == info_.sampleRate;
    if (passThrough_) return true;

    AVChannelLayout in{};
    if (f->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && av_channel_layout_check(&f->ch_layout))
        av_channel_layout_copy(&in, &f->ch_layout);
    else
        av_channel_layout_default(&in, channels);
    AVChannelLayout out{};
    av_channel_layout_default(&out, info_.channels);
    // A stream that changes its rate midway (only a damaged or hostile one does) is resampled to
    // the rate the player opened its output with.
    const int r = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, info_.sampleRate, &in,
                                      static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (r < 0 || swr_init(swr_) < 0) {
        swr_free(&swr_);
        inFormat_ = -1;
        return false;
    }
    return true;
}

bool AvDecoder::Convert(AVFrame* f) {
    if (f->nb_samples <= 0) return true;
    if (!Configure(f)) return false;
    // Where the frame lies: by its timestamp after an open or a seek, else right after the last.
    int64_t start = end_;
    const int64_t ts = f->pts != AV_NOPTS_VALUE ? f->pts : f->best_effort_timestamp;
    if (placeByTimestamp_ && ts != AV_NOPTS_VALUE) {
        if (!haveOrigin_) {
            origin_ = ts;
            haveOrigin_ = true;
        }
        int64_t delta = 0;
        if (!__builtin_sub_overflow(ts, origin_, &delta))
            start = std::clamp<int64_t>(av_rescale_q(delta, input_->Context()->streams[stream_]->time_base,
                                                     AVRational{1, info_.sampleRate}),
                                        -kFarSamples, kFarSamples);
    }
    haveOrigin_ = true;
    placeByTimestamp_ = false;

    const int room = passThrough_ ? f->nb_samples : swr_get_out_samples(swr_, f->nb_samples);
    if (room < 0) return false;
    pcm_.resize(static_cast<size_t>(room) * frameBytes_);
    read_ = 0;
    int produced = 0;
    if (passThrough_) {
        std::memcpy(pcm_.data(), f->data[0], pcm_.size());
        produced = f->nb_samples;
    } else {
        uint8_t* dst = pcm_.data();
        produced = swr_convert(swr_, &dst, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        if (produced < 0) return false;
    }
    pcm_.resize(static_cast<size_t>(produced) * frameBytes_);
    const int64_t drop = std::clamp<int64_t>(skipTo_ - start, 0, produced);
    read_ = static_cast<size_t>(drop) * frameBytes_;
    end_ = start + produced;
    return true;
}

bool AvDecoder::Fill() {
    if (Buffered() > 0) return true;
    pcm_.clear();
    read_ = 0;
    if (ended_ || failed_) return false;
    AVFormatContext* fmt = input_->Context();
    for (;;) {
        int r = avcodec_receive_frame(codec_, frame_);
        if (r == 0) {
            const bool ok = Convert(frame_);
            av_frame_unref(frame_);
            if (!ok) {
                failed_ = true;
                return false;
            }
            errors_ = 0;
            if (Buffered() > 0) return true;
            continue;
        }
        if (r == AVERROR_EOF) {
            ended_ = true;
            return false;
        }
        if (r != AVERROR(EAGAIN)) {
            if (++errors_ > kMaxErrors) break;
            continue;
        }
        if (draining_) {   // a decoder that neither gives frames nor ends
            ended_ = true;
            return false;
        }
        r = av_read_frame(fmt, packet_);
        if (r < 0) {
            // A damaged stretch the demuxer may resync past; past that, the input is done.
            if (r != AVERROR_EOF && !avio_feof(fmt->pb) && ++errors_ <= kMaxErrors) continue;
            draining_ = true;
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index != stream_) {
            av_packet_unref(packet_);
            continue;
        }
        r = avcodec_send_packet(codec_, packet_);
        av_packet_unref(packet_);
        if (r < 0 && r != AVERROR(EAGAIN) && ++errors_ > kMaxErrors) break;
    }
    failed_ = true;
    return false;
}

AvDecoder::Step AvDecoder::Decode(uint8_t* out, uint32_t room, uint32_t& written) {
    written = 0;
    room -= room % frameBytes_;
    while (written < room) {
        if (Buffered() == 0 && !Fill()) break;
        const size_t n = std::min<size_t>(room - written, pcm_.size() - read_);
        std::memcpy(out + written, pcm_.data() + read_, n);
        read_ += n;
        written += static_cast<uint32_t>(n);
    }
    if (written == room) return Step::kMore;
    // What came before a failure is played first; the next call reports it.
    if (failed_) return written > 0 ? Step::kMore : Step::kError;
    return Step::kEnd;
}

int64_t AvDecoder::Seek(int64_t ms) {
    ms = std::max<int64_t>(ms, 0);
    const int rate = info_.sampleRate;
    const int64_t target = av_rescale(ms, rate, 1000);
    // Before the first sample when the target is near it: the decoder's priming frames are in
    // the file ahead of the origin (AAC in MP4), and the ones it plays must be preceded by them.
    const int64_t from = target - prerollSamples_;
    AVFormatContext* fmt = input_->Context();
    const AVStream* st = fmt->streams[stream_];
    int64_t ts = 0;
    if (__builtin_add_overflow(origin_, av_rescale_q(from, AVRational{1, rate}, st->time_base), &ts)) return -1;
    if (av_seek_frame(fmt, stream_, ts, AVSEEK_FLAG_BACKWARD) < 0 && av_seek_frame(fmt, stream_, ts, 0) < 0)
        return -1;
    // A new decoder rather than a flushed one: AAC's keeps some state through a flush, and the
    // start of a file must sound the same on every play.
    if (!OpenCodec()) {
        failed_ = true;
        return -1;
    }
    pcm_.clear();
    read_ = 0;
    end_ = target;
    skipTo_ = target;
    placeByTimestamp_ = true;
    draining_ = ended_ = failed_ = false;
    errors_ = 0;
    // Decoding up to the target tells where the file really landed.
    if (!Fill() && failed_) return -1;
    const int64_t at = end_ - Buffered();
    return at == target ? ms : av_rescale(at, 1000, rate);
}

int64_t AvDecoder::PositionMs() const { return av_rescale(end_ - Buffered(), 1000, info_.sampleRate); }

}  // namespace tlav
