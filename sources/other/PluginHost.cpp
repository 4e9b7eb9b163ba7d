/*
 * Puts the accepted plug-ins of one folder behind the engine's single plug-in interface. Queries
 * walk the list in load order and the first plug-in that has the needed flag and says yes wins,
 * while equaliser settings go to every plug-in that asks for them. File playback is left to the
 * source, which shares the library list; stream playback is handled here, with the index of the
 * open stream's plug-in as its only state. A stream must be opened before it is decoded.
 */
#include "sources/other/PluginHost.h"

#include <algorithm>
#include <climits>

namespace tl {

PluginHost::PluginHost(const std::string& folder, DecoderClient& client) : source_(client, libraries_) {
    for (const std::string& path : PluginCandidates(folder))
        if (std::unique_ptr<PluginLibrary> lib = PluginLibrary::Load(path)) libraries_.push_back(std::move(lib));
}

PluginHost::~PluginHost() {
    // Both closes call through plug-in tables, so they must come before the libraries are
    // unloaded. Close also clears the source's plug-in pointer, so its own destructor later finds
    // nothing to call.
    source_.Close();
    CloseStream();
    // Front first: the order they were loaded in.
    for (auto& lib : libraries_) lib.reset();
}

const DecoderPlugin* PluginHost::Get(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &libraries_[static_cast<size_t>(index)]->Table();
}

bool PluginHost::CanOpen(const std::u16string& path) {
    for (const auto& lib : libraries_)
        if (lib->Has(PLUGIN_FILE) && lib->Table().canOpen(path.c_str())) return true;
    return false;
}

bool PluginHost::ReadFileTags(const std::u16string& path, TrackTagInfo& out) {
    for (const auto& lib : libraries_) {
        if (!lib->Has(PLUGIN_TAGS)) continue;
        ::TrackTagInfo t{};
        // The record is new for each plug-in, so nothing a refusing one wrote reaches the next.
        // When all refuse, `out` is left untouched.
        if (!lib->Table().getFileTags(path.c_str(), &t)) continue;
        CopyPluginTags(t, out);
        return true;
    }
    return false;
}

void PluginHost::SetEqualizer(const EqualizerSettings& s) {
    for (const auto& lib : libraries_) {
        if (!lib->Has(PLUGIN_OWN_EQ)) continue;
        // A copy of its own: the plug-in never holds on to the engine's record.
        PluginEqualizer e{};
        e.enabled = s.enabled;
        e.preamp = s.preamp;
        std::copy(std::begin(s.bands), std::end(s.bands), e.bands);
        lib->Table().setEqualizer(&e);
    }
}

std::optional<PluginSet::StreamOffer> PluginHost::OpenStream(std::span<const uint8_t> first) {
    CloseStream();
    // The plug-in takes a signed 32-bit count; a larger size is capped so that it cannot turn
    // negative.
    const auto count = static_cast<int32_t>(std::min<size_t>(first.size(), INT32_MAX));
    for (size_t i = 0; i < libraries_.size(); ++i) {
        const PluginLibrary& lib = *libraries_[i];
        if (!lib.Has(PLUGIN_STREAM)) continue;
        PluginFormat f{};
        if (!lib.Table().openStream(first.data(), count, &f)) continue;
        // A format no output can take would only fail once the device opens: the next plug-in
        // gets the bytes instead.
        if (f.channels < 1 || f.channels > 8 || f.sampleRate < 1 || f.sampleRate > 768000) {
            // This plug-in did accept the stream, and CloseStream could not reach it because
            // streamPlugin_ is still -1.
            lib.Table().closeStream();
            continue;
        }
        streamPlugin_ = static_cast<int>(i);
        StreamOffer offer;
        offer.format.channels = f.channels;
        offer.format.sampleRate = f.sampleRate;
        offer.format.kbps = f.bitrateKbps;
        offer.bitsPerSample = f.bitsPerSample;
        offer.ownEqualizer = lib.Has(PLUGIN_OWN_EQ);
        return offer;
    }
    return std::nullopt;
}

int PluginHost::DecodeStream(std::span<const uint8_t> in, uint32_t& consumed, std::span<uint8_t> out,
                             uint32_t& recorded) {
    consumed = 0;
    recorded = 0;
    if (streamPlugin_ < 0) return -1;
    PluginWaveHeader h{};
    h.data = out.data();
    h.length = static_cast<uint32_t>(std::min<size_t>(out.size(), UINT32_MAX));
    h.recorded = 0;
    int32_t used = 0;
    const int32_t r = libraries_[static_cast<size_t>(streamPlugin_)]->Table().decodeStream(
        in.data(), static_cast<int32_t>(std::min<size_t>(in.size(), INT32_MAX)), &used, &h);
    // A plug-in's counts are never trusted past what it was given.
    consumed = static_cast<uint32_t>(std::clamp<int64_t>(used, 0, static_cast<int64_t>(in.size())));
    recorded = std::min<uint32_t>(h.recorded, h.length);
    // Only 1 passes as 1: a result of 2 becomes 0 and -5 becomes -1. Both counts are already set,
    // even on failure.
    return r < 0 ? -1 : (r == 1 ? 1 : 0);
}

void PluginHost::CloseStream() {
    if (streamPlugin_ < 0) return;
    libraries_[static_cast<size_t>(streamPlugin_)]->Table().closeStream();
    streamPlugin_ = -1;
}

std::unique_ptr<PluginSet> LoadProgramPlugins(DecoderClient& client) {
    return std::make_unique<PluginHost>(ProgramPluginFolder(), client);
}

}  // namespace tl
