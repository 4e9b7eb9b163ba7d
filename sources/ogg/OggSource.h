#pragma once
// Ogg Vorbis files through Tremor: read straight into the device buffers, seek to the sample, tags
// from the Vorbis comments. Also the format row's content probe and tag reader.
//
// Threads (engine/Source.h): Run calls Tremor only inside the client's input lock, so a seek
// never overlaps a read; decoding happens inside ov_read, under the same lock.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/DecoderClient.h"
#include "engine/Source.h"
#include "sources/ogg/OggFileIo.h"

namespace tl {

class OggSource final : public Source {
public:
    explicit OggSource(DecoderClient& client) : client_(client) {}
    ~OggSource() override { Close(); }

    bool Open(const std::u16string& path) override;
    void Close() override;
    // The comments of the current link; the same answer every time.
    bool Tags(TrackTagInfo& out) override;
    std::optional<int64_t> Seek(int64_t frame) override;
    RunResult Run() override;
    void Rewind() override;

private:
    DecoderClient& client_;
    OggFileHandle file_;   // set while a file is open
    int channels_ = 0;
    long rate_ = 0;
};

// The format row's pieces, on a reader just opened: Tremor's test open (headers only), and the
// comments of the first link through a full open. A failed read leaves `out` untouched.
bool ProbeOgg(FileReader& file);
bool ReadOggTags(FileReader& file, TrackTagInfo& out);

}  // namespace tl
