#pragma once
// One open file decoded to interleaved 16-bit PCM: the audio stream of a FLAC, Ogg Opus, MP4/M4A
// or ADTS AAC file through libavcodec, mono kept mono and everything else as stereo (more
// channels are mixed down). Positions count output samples from the first one the file plays.
//
// Not thread-safe: the plug-in's table serialises every call.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugins/av/AvInput.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace tlav {

struct AvFormatInfo {
    int channels = 0;      // 1 or 2
    int sampleRate = 0;    // Hz
    int kbps = 0;          // 0: unknown
    int64_t durationMs = 0;  // 0: unknown
};

class AvDecoder {
public:
    // Opens the file and decodes its first frame, so a file that opens also plays. Null when the
    // file is not one this plug-in plays or does not decode.
    static std::unique_ptr<AvDecoder> Open(const std::string& nativePath);
    ~AvDecoder();
    AvDecoder(const AvDecoder&) = delete;
    AvDecoder& operator=(const AvDecoder&) = delete;

    const AvFormatInfo& Info() const { return info_; }
    AVFormatContext* Container() const { return input_->Context(); }

    enum class Step { kMore, kEnd, kError };
    // Writes whole frames into out (at most `room` bytes) and sets `written`. kEnd once the file
    // has nothing more (what was written still counts); kError when it cannot go on.
    Step Decode(uint8_t* out, uint32_t room, uint32_t& written);

    // Moves so that the next sample decoded is the one at `ms` (a target past the end leaves
    // nothing to play). The position reached in ms, or -1 when the file cannot seek (the
    // position is then unchanged).
    int64_t Seek(int64_t ms);
    // The position of the next sample Decode hands out, in ms.
    int64_t PositionMs() const;

private:
    AvDecoder() = default;
    bool Setup(const std::string& nativePath);
    // A fresh decoder for the audio stream.
    bool OpenCodec();
    // Decodes until samples are buffered: true, or false at the end of the file or on error
    // (failed_ tells which).
    bool Fill();
    // The frame's samples into the buffer, the ones before skipTo_ dropped.
    bool Convert(AVFrame* frame);
    bool Configure(const AVFrame* frame);
    int64_t Buffered() const { return static_cast<int64_t>((pcm_.size() - read_) / frameBytes_); }

    std::unique_ptr<AvInput> input_;
    int stream_ = -1;
    AVCodecContext* codec_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    AvFormatInfo info_;
    uint32_t frameBytes_ = 0;
    int64_t prerollSamples_ = 0;   // what the decoder needs before a seek target to settle

    // The input the converter was set up for.
    int inFormat_ = -1;
    int inRate_ = 0;
    int inChannels_ = 0;
    uint64_t inLayoutMask_ = 0;
    bool passThrough_ = false;

    std::vector<uint8_t> pcm_;     // converted samples not handed out yet, from read_ on
    size_t read_ = 0;
    int64_t end_ = 0;              // sample index just after the last sample converted
    int64_t origin_ = 0;           // timestamp of the first sample, in the stream's time base
    bool haveOrigin_ = false;
    bool placeByTimestamp_ = true; // the next frame's timestamp says where it lies (open, seek)
    int64_t skipTo_ = 0;           // samples before this index are dropped
    bool draining_ = false;
    bool ended_ = false;
    bool failed_ = false;
    int errors_ = 0;               // decode errors in a row
};

}  // namespace tlav
