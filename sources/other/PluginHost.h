#pragma once
// The decoder plug-in host: the accepted plug-ins of one folder in load order and everything the
// engine asks of them (engine/PluginSet.h). Built with the engine, destroyed last by it.
//
// Threads: as engine/PluginSet.h says; the stream operations on the decode thread, the rest on
// the user-interface thread.
#include <memory>
#include <string>

#include "engine/DecoderClient.h"
#include "engine/PluginSet.h"
#include "sources/other/PluginLibrary.h"
#include "sources/other/PluginSource.h"

namespace tl {

class PluginHost final : public PluginSet {
public:
    // Loads every acceptable library among PluginCandidates(folder), in that order.
    PluginHost(const std::string& folder, DecoderClient& client);
    // The open file and stream closed, then each plug-in shut down and unloaded in load order.
    ~PluginHost() override;

    int Count() const override { return static_cast<int>(libraries_.size()); }
    const DecoderPlugin* Get(int index) const override;
    Source& FileSource() override { return source_; }
    bool CanOpen(const std::u16string& path) override;
    bool ReadFileTags(const std::u16string& path, TrackTagInfo& out) override;
    void SetEqualizer(const EqualizerSettings& s) override;

    std::optional<StreamOffer> OpenStream(std::span<const uint8_t> first) override;
    int DecodeStream(std::span<const uint8_t> in, uint32_t& consumed, std::span<uint8_t> out,
                     uint32_t& recorded) override;
    void CloseStream() override;

    // Index of the plug-in with the open stream; -1 when none.
    int StreamPlugin() const { return streamPlugin_; }

private:
    PluginSource::Libraries libraries_;
    PluginSource source_;
    int streamPlugin_ = -1;
};

// The production set: the plug-ins beside the running program, and nowhere else.
std::unique_ptr<PluginSet> LoadProgramPlugins(DecoderClient& client);

}  // namespace tl
