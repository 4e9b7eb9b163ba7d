#pragma once
// Tremor's file layer over the engine's FileReader, and the Ogg pieces the file source, the tag
// reader and the format probe share.
//
// Threads: the callbacks move the given reader; whoever drives the OggVorbis_File keeps other
// users of that reader away (the source does so with the decoder lock).
#include <memory>
#include <string_view>
#include <vector>

#include <tremor/ivorbisfile.h>

#include "engine/FileReader.h"
#include "sources/ogg/VorbisComments.h"

namespace tl {

// Read, seek and tell on a FileReader passed as the data source. No close: the reader's owner
// closes it, so ov_clear never does.
ov_callbacks FileReaderCallbacks();

// An opened OggVorbis_File, released (ov_clear) when it goes.
class OggFile {
public:
    OggFile() = default;
    ~OggFile();
    OggFile(const OggFile&) = delete;
    OggFile& operator=(const OggFile&) = delete;
    OggVorbis_File* get() { return &vf_; }

private:
    friend std::unique_ptr<OggFile> OpenOggFileWith(FileReader&, bool);
    OggVorbis_File vf_{};
    bool opened_ = false;
};
using OggFileHandle = std::unique_ptr<OggFile>;

// Tremor's full open (every link measured) or its test open (headers only) from the reader's
// current position.
// Null when the open failed.
OggFileHandle OpenOggFile(FileReader& file);
OggFileHandle TestOggFile(FileReader& file);

// The user comments of a comment record from index `from` on, as byte views into it.
std::vector<std::string_view> CommentViews(const vorbis_comment* vc, int from = 0);

// The slots of a comment record (empty for none).
VorbisCommentSlots SlotsOf(const vorbis_comment* vc);

}  // namespace tl
