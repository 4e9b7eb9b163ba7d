/*
 * Turns a playlist entry and the loaded lyrics into plain texts. DescribeTrack picks and trims the
 * title, artist and album, and leaves the lyrics field unset; LyricsAsText produces that text
 * separately from the document. Both pass their texts through Trimmed, so padding is removed
 * alike.
 */
#include "shell/TrackMetadata.h"

#include "lyrics/LyricsDocument.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistEntry.h"

namespace tl {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string Trimmed(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return std::u16string(s.substr(b, e - b));
}

// A fixed tag field up to its terminator.
std::u16string TagText(const char16_t* field, size_t room) {
    // Bounded by the field's size, so a tag that fills its field without a terminator is not read
    // past the end.
    size_t n = 0;
    while (n < room && field[n]) ++n;
    return Trimmed(std::u16string_view(field, n));
}

}  // namespace

std::optional<std::u16string> LyricsAsText(const LyricsDocument& document) {
    if (!document.Loaded()) return std::nullopt;
    std::u16string out;
    auto addLine = [&out](const LyricLine& line) {
        if (!out.empty()) out += u'\n';
        out += Trimmed(line.text);
    };
    const int cues = document.CueCount();
    // Cues give the sung order with repeats; without cues the document's lines are taken as they
    // stand.
    if (cues > 0) {
        for (int i = 0; i < cues; ++i) addLine(document.CueLine(i));
    } else {
        for (const LyricLine& line : document.Lines()) addLine(line);
    }
    return out;
}

TrackMetadata DescribeTrack(const PlaylistEntry& entry, std::u16string_view entryText,
                            std::u16string_view streamTitle, int64_t durationMs) {
    TrackMetadata m;
    m.location = entry.path;
    m.isUrl = Playlist::IsUrl(entry.path);
    m.artist = TagText(entry.tags.artist, kTagChars);
    m.album = TagText(entry.tags.album, kTagChars);
    m.title = Trimmed(streamTitle);
    // The test follows trimming, so a title of blanks counts as missing and the next source is
    // tried.
    if (m.title.empty()) m.title = TagText(entry.tags.title, kTagChars);
    if (m.title.empty()) m.title = Trimmed(entryText);
    m.lengthMs = durationMs > 0 ? durationMs : 0;
    return m;
}

}  // namespace tl
