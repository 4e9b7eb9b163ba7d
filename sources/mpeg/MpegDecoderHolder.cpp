/*
 * Owns the current decoder and the equaliser settings that outlive it. Create and Reset both end
 * in a decoder carrying the stored settings, and Decode forwards to it. The lock covers pointer
 * and settings together, so a change reaches the live decoder or is picked up by the next one.
 */
#include "sources/mpeg/MpegDecoderHolder.h"

namespace tl {

MpegDecoderHolder::MpegDecoderHolder(Factory factory) : factory_(std::move(factory)) {
    if (!factory_) factory_ = [] { return MpegDecoder::Create(); };
}

bool MpegDecoderHolder::Create(int channels) {
    // Made before the lock is taken, so SetEqualizer does not wait for the allocation.
    std::unique_ptr<MpegDecoder> d = factory_();
    std::lock_guard<std::mutex> g(lock_);
    channels_ = channels;
    if (d) {
        d->SetOutputChannels(channels);
        d->SetEqualizer(settings_);
    }
    // A failed factory stores null here, which also drops any earlier decoder.
    decoder_ = std::move(d);
    return decoder_ != nullptr;
}

void MpegDecoderHolder::Release() {
    // Declared before the guard, so it is destroyed after the lock is released.
    std::unique_ptr<MpegDecoder> old;
    std::lock_guard<std::mutex> g(lock_);
    old = std::move(decoder_);
}

bool MpegDecoderHolder::HasDecoder() const {
    std::lock_guard<std::mutex> g(lock_);
    return decoder_ != nullptr;
}

bool MpegDecoderHolder::Reset() {
    int channels;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!decoder_) return false;
        decoder_.reset();
        channels = channels_;
    }
    // Create takes the same non-recursive mutex, so the block above must have released it.
    return Create(channels);
}

MpegDecoder::Result MpegDecoderHolder::Decode(const uint8_t* in, size_t len, uint8_t* out, size_t space,
                                              size_t& consumed, size_t& produced) {
    // Only the decode thread replaces the decoder, so it may use it outside the lock.
    consumed = produced = 0;
    if (!decoder_) return MpegDecoder::kNeedInput;
    return decoder_->Decode(in, len, out, space, consumed, produced);
}

void MpegDecoderHolder::SetEqualizer(const EqualizerSettings& s) {
    std::lock_guard<std::mutex> g(lock_);
    settings_ = s;
    if (decoder_) decoder_->SetEqualizer(s);
}

EqualizerSettings MpegDecoderHolder::GetEqualizer() const {
    std::lock_guard<std::mutex> g(lock_);
    return settings_;
}

}  // namespace tl
