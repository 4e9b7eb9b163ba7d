#pragma once
// A local file played through a decoder plug-in: Open offers the path to every file plug-in in
// load order and keeps the first that accepts; the rest drives that plug-in's table. A plug-in
// that plays the sound itself (PLUGIN_SELF_RENDER) hands back empty buffers: the loop is paced
// here, and a user pause halts it with stop and resumes it with start.
//
// Threads (engine/Source.h): open, close, seek and the position query on the user-interface
// thread; start, decode and stop on the decode thread, decode inside the client's input lock.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DecoderClient.h"
#include "engine/Source.h"
#include "sources/other/PluginLibrary.h"

namespace tl {

class PluginSource final : public Source {
public:
    using Libraries = std::vector<std::unique_ptr<PluginLibrary>>;
    // libraries: the host's list, which outlives this source and never changes.
    PluginSource(DecoderClient& client, const Libraries& libraries) : client_(client), libraries_(libraries) {}
    ~PluginSource() override { Close(); }

    bool Open(const std::u16string& path) override;
    void Close() override;
    bool Tags(TrackTagInfo& out) override;
    std::optional<int64_t> RenderedPositionMs() override;
    std::optional<int64_t> Seek(int64_t frame) override;
    RunResult Run() override;
    void Rewind() override;

    // Index of the plug-in with the open file in the host's list; -1 when none.
    int Current() const { return index_; }

private:
    std::optional<RunResult> WaitWhilePaused(const DecoderPlugin& t);

    DecoderClient& client_;
    const Libraries& libraries_;
    const PluginLibrary* current_ = nullptr;
    int index_ = -1;
    int rate_ = 0;
    uint32_t frameBytes_ = 0;
};

// The plug-in's tag record into the engine's, every string terminated.
void CopyPluginTags(const ::TrackTagInfo& from, TrackTagInfo& to);

}  // namespace tl
