/*
 * Lets Tremor read Ogg files through the engine's FileReader and turns comment records into slots.
 * Tremor gets the reader as its data source and calls back into it, so reader position and decoder
 * state move together. Both open functions share one path, which yields a handle only on success,
 * and the comment helpers build views that stay usable only while the record lives.
 */
#include "sources/ogg/OggFileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tl {

namespace {

size_t ReadCb(void* ptr, size_t size, size_t nmemb, void* source) {
    auto& file = *static_cast<FileReader*>(source);
    if (size == 0) return 0;
    // Rounds the request down to whole items and to at most 1 GiB, so it fits the 32-bit count
    // Read takes.
    const size_t want = std::min<size_t>(nmemb, (1u << 30) / size) * size;
    uint32_t got = 0;
    // The file layer tells an error from the end of the file by errno.
    if (!file.Read(ptr, static_cast<uint32_t>(want), got)) {
        errno = file.LastError() != 0 ? file.LastError() : EIO;
        return 0;
    }
    // An errno left over from an earlier call would make a plain end of file look like a read
    // error.
    if (got == 0) errno = 0;
    return got / size;
}

int SeekCb(void* source, ogg_int64_t offset, int whence) {
    auto& file = *static_cast<FileReader*>(source);
    FileReader::Origin origin = FileReader::kBegin;
    if (whence == SEEK_CUR)
        origin = FileReader::kCurrent;
    else if (whence == SEEK_END)
        origin = FileReader::kEnd;
    return file.Seek(offset, origin) == FileReader::kSeekFailed ? -1 : 0;
}

long TellCb(void* source) {
    const int64_t at = static_cast<FileReader*>(source)->Seek(0, FileReader::kCurrent);
    return at == FileReader::kSeekFailed ? -1 : static_cast<long>(at);
}

}  // namespace

ov_callbacks FileReaderCallbacks() { return ov_callbacks{ReadCb, SeekCb, nullptr, TellCb}; }

OggFile::~OggFile() {
    // Only a successful open leaves something to clear here.
    if (opened_) ov_clear(&vf_);
}

std::unique_ptr<OggFile> OpenOggFileWith(FileReader& file, bool full) {
    auto f = std::make_unique<OggFile>();
    // A failed open has released what it took itself.
    const int r = full ? ov_open_callbacks(&file, &f->vf_, nullptr, 0, FileReaderCallbacks())
                       : ov_test_callbacks(&file, &f->vf_, nullptr, 0, FileReaderCallbacks());
    if (r != 0) return nullptr;
    f->opened_ = true;
    return f;
}

OggFileHandle OpenOggFile(FileReader& file) { return OpenOggFileWith(file, true); }

OggFileHandle TestOggFile(FileReader& file) { return OpenOggFileWith(file, false); }

std::vector<std::string_view> CommentViews(const vorbis_comment* vc, int from) {
    std::vector<std::string_view> out;
    if (!vc || !vc->user_comments) return out;
    for (int i = std::max(from, 0); i < vc->comments; ++i) {
        const char* c = vc->user_comments[i];
        if (!c) continue;
        // Stored lengths come first because a comment may contain NUL bytes; a negative length
        // becomes an empty view below.
        const int len = vc->comment_lengths ? vc->comment_lengths[i] : static_cast<int>(std::strlen(c));
        out.emplace_back(c, static_cast<size_t>(std::max(len, 0)));
    }
    return out;
}

VorbisCommentSlots SlotsOf(const vorbis_comment* vc) {
    VorbisCommentSlots slots;
    const std::vector<std::string_view> views = CommentViews(vc);
    AddVorbisComments(views, slots);
    return slots;
}

}  // namespace tl
