#include "lyrics/embedded/EmbeddedLyricsReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <sys/stat.h>

#include <taglib/aifffile.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegheader.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/wavfile.h>

#include "platform/Text.h"

namespace tl {

namespace {

using SyltFrame = TagLib::ID3v2::SynchronizedLyricsFrame;
using UsltFrame = TagLib::ID3v2::UnsynchronizedLyricsFrame;

// A hostile tag may hold thousands of frames; a track has one or two of each.
constexpr size_t kMaxFramesTaken = 16;

std::u16string ToUtf16(const TagLib::String& s) {
    const TagLib::ByteVector bytes = s.data(TagLib::String::UTF16LE);
    const size_t units = std::min<size_t>(bytes.size() / 2, kMaxEmbeddedTextUnits);
    std::u16string out(units, u'\0');
    for (size_t i = 0; i < units; ++i)
        out[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[static_cast<unsigned>(2 * i)]) |
                                       (static_cast<uint8_t>(bytes[static_cast<unsigned>(2 * i + 1)]) << 8));
    return out;
}

// Seconds per MPEG frame, from the first frame header after the tag; 0 when there is none.
double MpegFrameSeconds(TagLib::MPEG::File& file) {
    const long offset = file.firstFrameOffset();
    if (offset < 0) return 0.0;
    const TagLib::MPEG::Header header(&file, offset, false);
    if (!header.isValid() || header.sampleRate() <= 0 || header.samplesPerFrame() <= 0) return 0.0;
    return static_cast<double>(header.samplesPerFrame()) / header.sampleRate();
}

// ID3v2 knows four text encodings. TagLib takes the byte as it stands, and decodes text of any
// other value as UTF-16, which turns a tagger's bad byte into a line of garbage.
bool KnownEncoding(TagLib::String::Type t) { return t >= TagLib::String::Latin1 && t <= TagLib::String::UTF8; }

// The synchronised lyrics of an ID3v2 tag, lyrics frames before transcriptions and untyped ones.
// Time stamps in MPEG frames need the frame length, asked for only when such a frame is there.
template <typename FrameSeconds>
void CollectSynced(const TagLib::ID3v2::Tag& tag, FrameSeconds frameSeconds, EmbeddedLyrics& out) {
    const TagLib::ID3v2::FrameList& frames = tag.frameList("SYLT");
    static constexpr std::array kTypes = {SyltFrame::Lyrics, SyltFrame::TextTranscription, SyltFrame::Other};
    for (const SyltFrame::Type type : kTypes) {
        size_t seen = 0;
        for (const TagLib::ID3v2::Frame* f : frames) {
            if (++seen > kMaxFramesTaken || out.synced.size() >= kMaxFramesTaken) break;
            const auto* sylt = dynamic_cast<const SyltFrame*>(f);
            if (!sylt || sylt->type() != type || !KnownEncoding(sylt->textEncoding())) continue;
            double unit = 0.0;  // seconds per time-stamp unit
            if (sylt->timestampFormat() == SyltFrame::AbsoluteMilliseconds) unit = 0.001;
            else if (sylt->timestampFormat() == SyltFrame::AbsoluteMpegFrames) unit = frameSeconds();
            if (unit <= 0.0) continue;  // a unit we cannot turn into time
            std::vector<SyncedPiece> pieces;
            for (const SyltFrame::SynchedText& entry : sylt->synchedText()) {
                if (pieces.size() >= kMaxSyncedPieces) break;
                pieces.push_back({entry.time * unit, ToUtf16(entry.text)});
            }
            if (!pieces.empty()) out.synced.push_back(std::move(pieces));
        }
    }
}

void TakeText(const TagLib::String& text, EmbeddedLyrics& out) {
    if (out.texts.size() < kMaxFramesTaken && !text.isEmpty()) out.texts.push_back(ToUtf16(text));
}

// The USLT frames of an ID3v2 tag, those without a description first (the main lyrics; the
// others are often notes or other languages).
void CollectUnsynced(const TagLib::ID3v2::Tag& tag, EmbeddedLyrics& out) {
    const TagLib::ID3v2::FrameList& frames = tag.frameList("USLT");
    for (const bool described : {false, true}) {
        size_t seen = 0;
        for (const TagLib::ID3v2::Frame* f : frames) {
            if (++seen > kMaxFramesTaken) break;
            const auto* uslt = dynamic_cast<const UsltFrame*>(f);
            if (!uslt || uslt->description().isEmpty() == described || !KnownEncoding(uslt->textEncoding())) continue;
            TakeText(uslt->text(), out);
        }
    }
}

void CollectTexts(const TagLib::PropertyMap& properties, EmbeddedLyrics& out) {
    auto take = [&](const TagLib::StringList& values) {
        for (const TagLib::String& v : values) TakeText(v, out);
    };
    // "LYRICS" is what TagLib calls MP4's lyrics item, the Vorbis comment and the APE and ASF
    // lyrics; players that keep synchronised lyrics there put the plain ones in "UNSYNCEDLYRICS".
    if (properties.contains("LYRICS")) take(properties["LYRICS"]);
    if (properties.contains("UNSYNCEDLYRICS")) take(properties["UNSYNCEDLYRICS"]);
}

// The ID3v2 tag of the kinds of file that carry one.
const TagLib::ID3v2::Tag* Id3v2TagOf(TagLib::File* file) {
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) return mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) return wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) return aiff->hasID3v2Tag() ? aiff->tag() : nullptr;
    return nullptr;
}

EmbeddedLyrics ReadTags(const std::string& nativePath) {
    EmbeddedLyrics found;
    TagLib::FileStream stream(nativePath.c_str(), true);
    if (!stream.isOpen()) return found;
    TagLib::FileRef ref(&stream, false);
    TagLib::File* file = ref.file();
    if (!file || !file->isValid()) return found;

    if (const TagLib::ID3v2::Tag* id3 = Id3v2TagOf(file)) {
        // Frame by frame rather than through TagLib's property names, which would hide a frame's
        // text encoding. Only MPEG audio can count time in frames.
        auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file);
        CollectSynced(*id3, [mpeg] { return mpeg ? MpegFrameSeconds(*mpeg) : 0.0; }, found);
        CollectUnsynced(*id3, found);
    } else {
        CollectTexts(file->properties(), found);
    }
    return found;
}

}  // namespace

EmbeddedLyrics ReadEmbeddedLyrics(const std::u16string& trackPath) {
    if (trackPath.empty()) return {};
    const std::string native = PathToNative(trackPath);
    // Only regular files: opening a pipe named like a track would block the caller.
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    try {
        return ReadTags(native);
    } catch (...) {
        // An allocation a broken tag asked for, or anything else TagLib lets through: no lyrics.
        return {};
    }
}

std::optional<LyricsContent> EmbeddedLyricsForTrack(const std::u16string& trackPath) {
    return ChooseEmbeddedLyrics(ReadEmbeddedLyrics(trackPath));
}

}  // namespace tl
