// Tags and content probes of the control surface. User-interface thread, engine lock.
#include "engine/PlayerEngine.h"
#include "engine/Source.h"
#include "sources/mpeg/Id3v1.h"
#include "sources/mpeg/MpegProbe.h"
#include "sources/other/WavHeader.h"

namespace tl {

bool PlayerEngine::GetTags(TrackTagInfo& out) {
    LockGuard g(engineLock_);
    // WAV has no tags and streams report titles their own way; the source decides.
    if (!source_) return false;
    return source_->Tags(out);
}

bool PlayerEngine::ReadFileTags(const std::u16string& path, TrackTagInfo& out) {
    LockGuard g(engineLock_);
    // Plug-ins and Ogg Vorbis comments come first once they exist; MPEG files give their ID3v1 tag.
    // One open serves the content probe and the tag: adding a folder reads thousands of files.
    FileReader file;
    return file.Open(path) && IsMpegFile(file) && ReadId3v1(file, out);
}

bool PlayerEngine::IsPlayableFile(const std::u16string& path) {
    LockGuard g(engineLock_);
    // Order: MPEG, Ogg Vorbis, WAV, then each plug-in's own test.
    if (IsMpegFile(path)) return true;
    if (IsWavFile(path)) return true;
    return false;
}

void PlayerEngine::GenreName(int index, char16_t* text) {
    tl::GenreName(index, text);
}

}  // namespace tl
