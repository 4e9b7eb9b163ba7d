// A station whose content only a decoder plug-in knows: its first bytes go to the stream plug-ins
// once MPEG audio and Ogg Vorbis refused them, and the one that takes them decodes the rest of
// the stream. The offered bytes were the plug-in's to keep; decoding starts with the bytes after
// them. The output runs at 16 bits per sample whatever the plug-in reported.
//
// Decode thread, apart from EndPlugin, which Close also calls while no playback runs.
#include <cstring>
#include <vector>

#include "engine/PluginSet.h"
#include "stream/StreamClient.h"
#include "stream/StreamSniff.h"
#include "stream/StreamSource.h"

namespace tl {

namespace {

// The input buffer the plug-in decodes from, topped up before each call.
constexpr size_t kInputBytes = 4096;

}  // namespace

bool StreamSource::BeginPlugin(std::span<const uint8_t> bytes) {
    PluginSet* plugins = client_.Plugins();
    if (plugins == nullptr || bytes.empty()) return false;
    const std::optional<PluginSet::StreamOffer> offer = plugins->OpenStream(bytes);
    if (!offer) return false;
    if (content_ == Content::kPlugin) {
        // A new connection: the device stays open with the format of the first.
        if (offer->format.channels != format_.channels || offer->format.sampleRate != format_.sampleRate) {
            plugins->CloseStream();
            return false;
        }
        return true;
    }
    format_ = offer->format;
    client_.StreamFormatKnown(format_, offer->ownEqualizer);
    content_ = Content::kPlugin;
    return true;
}

void StreamSource::EndPlugin() {
    if (content_ != Content::kPlugin) return;
    if (PluginSet* plugins = client_.Plugins()) plugins->CloseStream();
}

RunResult StreamSource::RunPlugin() {
    PluginSet* plugins = client_.Plugins();
    if (plugins == nullptr) return kRunError;
    const uint32_t frameBytes = static_cast<uint32_t>(format_.channels) * 2;
    std::vector<uint8_t> input(kInputBytes);
    size_t held = 0;
    bool atEnd = false;
    // Set when a call made no progress and the buffer it had was handed on: the next call gets a
    // whole empty one, and if that makes no progress either the plug-in is stuck.
    bool gaveFreshRoom = false;
    for (;;) {
        if (StopRequested()) return kRunStopped;
        if (!atEnd && held < input.size()) {
            reconnected_ = false;
            if (auto r = KeepFed()) return *r;
            if (reconnected_) {
                // A new connection starts the stream anew: its first bytes are offered again.
                std::vector<uint8_t> fresh(kSniffBytes);
                size_t got = 0;
                stream_.Read(fresh.data(), fresh.size(), got);
                fresh.resize(got);
                if (!BeginPlugin(fresh)) return kRunEnd;
                held = 0;
                continue;
            }
            size_t got = 0;
            if (!stream_.ReadAvailable(input.data() + held, input.size() - held, got) || got == 0) {
                // The station is done: what the plug-in has not taken yet still gets decoded.
                atEnd = true;
                if (held == 0) return kRunEnd;
            }
            held += got;
        }
        const std::span<uint8_t> room = client_.GetSpace(frameBytes);
        if (room.empty()) return StopRequested() ? kRunStopped : kRunError;
        uint32_t consumed = 0;
        uint32_t recorded = 0;
        const int r = plugins->DecodeStream({input.data(), held}, consumed, room, recorded);
        if (r < 0) {
            client_.SetStreamError("the stream's decoder plug-in failed");
            return kRunError;
        }
        // Whole frames only: a stray byte would shift every later sample.
        client_.Commit(recorded - recorded % frameBytes);
        std::memmove(input.data(), input.data() + consumed, held - consumed);
        held -= consumed;
        if (r == 1 || (atEnd && held == 0)) return kRunEnd;
        if (consumed != 0 || recorded != 0) {
            gaveFreshRoom = false;
            continue;
        }
        // Nothing taken and nothing written: more input may be what it needs, or more room.
        if (!atEnd && held < input.size()) continue;
        if (!gaveFreshRoom) {
            client_.Flush();
            gaveFreshRoom = true;
            continue;
        }
        if (atEnd) return kRunEnd;
        client_.SetStreamError("the stream's decoder plug-in takes no more of the stream");
        return kRunError;
    }
}

}  // namespace tl
