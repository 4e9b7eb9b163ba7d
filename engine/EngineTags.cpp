// Tags and content probes of the control surface, through the format table. User-interface
// thread, engine lock.
#include "engine/FileReader.h"
#include "engine/PlayerEngine.h"
#include "engine/Source.h"

namespace tl {

bool PlayerEngine::GetTags(TrackTagInfo& out) {
    LockGuard g(engineLock_);
    // WAV has no tags and streams report titles their own way; the source decides.
    if (!source_) return false;
    return source_->Tags(out);
}

bool PlayerEngine::ReadFileTags(const std::u16string& path, TrackTagInfo& out) {
    LockGuard g(engineLock_);
    // The plug-ins that read tags come first. Then the first format whose probe accepts the
    // content gives the tags. One open serves every probe and the tag: adding a folder reads
    // thousands of files.
    if (plugins_ && plugins_->ReadFileTags(path, out)) return true;
    FileReader file;
    if (!file.Open(path)) return false;
    for (const SourceFormat& f : formats_.rows) {
        if (!f.probe) continue;
        if (file.Seek(0, FileReader::kBegin) != 0) return false;
        if (f.probe(file)) return f.readTags && f.readTags(file, out);
    }
    return false;
}

bool PlayerEngine::IsPlayableFile(const std::u16string& path) {
    LockGuard g(engineLock_);
    // In table order, then each plug-in's own test (by name: the file need not open here).
    FileReader file;
    if (file.Open(path)) {
        for (const SourceFormat& f : formats_.rows) {
            if (!f.probe) continue;
            if (file.Seek(0, FileReader::kBegin) != 0) break;
            if (f.probe(file)) return true;
        }
    }
    return plugins_ && plugins_->CanOpen(path);
}

void PlayerEngine::GenreName(int index, char16_t* text) {
    if (formats_.genreName) formats_.genreName(index, text);
}

}  // namespace tl
