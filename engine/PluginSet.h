#pragma once
// The decoder plug-ins as the engine sees them: the accepted libraries in load order, one source
// that offers a path to each file plug-in in turn, and the stream, tag, probe and equaliser
// entries. The host itself (loading, validation, the calls across the table) lives in
// sources/other; the engine gets one set at construction from its format table and destroys it
// last, which shuts the plug-ins down and unloads them in load order.
//
// Threads: everything on the user-interface thread (the engine calls with its lock held, except
// where noted), apart from the stream operations, which the decode thread calls.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "sources/other/DecoderPlugin.h"

namespace tl {

class Source;

class PluginSet {
public:
    virtual ~PluginSet() = default;

    // The accepted plug-ins in load order; Get is null outside 0 .. Count() - 1.
    virtual int Count() const = 0;
    virtual const DecoderPlugin* Get(int index) const = 0;

    // The source that tries every file plug-in in load order (the engine offers a path to it
    // before any built-in source). It reports kSourcePlugin.
    virtual Source& FileSource() = 0;

    // canOpen of each file plug-in in order (after the built-in probes refused).
    virtual bool CanOpen(const std::u16string& path) = 0;
    // getFileTags of each tag plug-in in order; true at the first that filled the record.
    virtual bool ReadFileTags(const std::u16string& path, TrackTagInfo& out) = 0;
    // The record for every plug-in that runs its own equaliser, in order (no engine lock).
    virtual void SetEqualizer(const EqualizerSettings& s) = 0;

    // --- radio streams (decode thread, from the stream procedure once its own sniffing refused)
    struct StreamOffer {
        StreamFormat format;     // channels, rate, kbps
        int bitsPerSample = 0;   // as reported; the output still opens with 16
        bool ownEqualizer = false;
    };
    // openStream of each stream plug-in in order with the first bytes; the first that accepts
    // with a format an output can take (1 to 8 channels, a sample rate) becomes the stream
    // plug-in. The offered bytes are its own: they are not handed to DecodeStream again.
    virtual std::optional<StreamOffer> OpenStream(std::span<const uint8_t> first) = 0;
    // decodeStream of the stream plug-in: consumes from `in` (consumed <= in.size()), writes PCM
    // to `out` (recorded <= out.size()). 0 more, 1 end, -1 error (also without a stream plug-in).
    virtual int DecodeStream(std::span<const uint8_t> in, uint32_t& consumed, std::span<uint8_t> out,
                             uint32_t& recorded) = 0;
    // closeStream; forgets the stream plug-in. Harmless without one.
    virtual void CloseStream() = 0;
};

}  // namespace tl
