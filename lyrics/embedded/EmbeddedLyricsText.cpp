#include "lyrics/embedded/EmbeddedLyricsText.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "lyrics/LyricsLines.h"
#include "lyrics/TimeTag.h"

namespace tl {

namespace {

bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\uFEFF'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string_view Bounded(std::u16string_view text) { return text.substr(0, kMaxEmbeddedTextUnits); }

// The longest time tag worth a look; the tag reader refuses longer parts anyway.
constexpr size_t kMaxTagUnits = 200;

bool StartsWithTimeTag(std::u16string_view line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t' || line[i] == u'\uFEFF')) ++i;
    if (i + 1 >= line.size() || line[i] != u'[' || !IsDigit(line[i + 1])) return false;
    const size_t close = line.find(u']', i + 1);
    if (close == std::u16string_view::npos || close - i - 1 > kMaxTagUnits) return false;
    const std::u16string_view tag = line.substr(i + 1, close - i - 1);
    return tag.find(u':') != std::u16string_view::npos && ParseTagTime(tag).value_or(-1.0) >= 0.0;
}

// The text as the bytes of a Unicode lyrics file, so it is read line by line exactly as a file
// beside the track would be. A lone carriage return (the line end some taggers write) becomes a
// line feed.
std::string AsUnicodeFile(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(2 + 2 * text.size());
    bytes += "\xFF\xFE";
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) c = u'\n';
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

LyricsContent ReadText(std::u16string_view text, LyricsFileKind kind) {
    return ParseLyricsBytes(AsUnicodeFile(Bounded(text)), kind, 0);
}

std::u16string FormatWordTag(double seconds) {
    std::u16string tag = FormatTimeTag(seconds);  // "[mm:ss.xx]"
    tag.front() = u'<';
    tag.back() = u'>';
    return tag;
}

// A piece without the line breaks at its ends; a break inside it joins its parts with a space.
std::u16string PieceText(std::u16string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsLineEnd(text[b])) ++b;
    while (e > b && IsLineEnd(text[e - 1])) --e;
    std::u16string out(text.substr(b, e - b));
    for (char16_t& c : out)
        if (IsLineEnd(c)) c = u' ';
    return out;
}

struct PieceRun {
    double start = 0.0;
    std::vector<const SyncedPiece*> pieces;
};

}  // namespace

bool LooksLikeLrc(std::u16string_view text) {
    text = Bounded(text);
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = begin;
        while (end < text.size() && !IsLineEnd(text[end])) ++end;
        if (StartsWithTimeTag(text.substr(begin, end - begin))) return true;
        begin = end + 1;
    }
    return false;
}

LyricsContent LyricsTextToContent(std::u16string_view text) {
    return ReadText(text, LooksLikeLrc(text) ? LyricsFileKind::Lrc : LyricsFileKind::PlainText);
}

LyricsContent SyncedPiecesToContent(std::span<const SyncedPiece> pieces) {
    pieces = pieces.first(std::min(pieces.size(), kMaxSyncedPieces));
    // Pieces that mark their line breaks are syllables or words to be gathered into lines; without
    // any break each piece is a line of its own.
    const bool marksBreaks = std::any_of(pieces.begin(), pieces.end(), [](const SyncedPiece& p) {
        return !p.text.empty() && (IsLineEnd(p.text.front()) || IsLineEnd(p.text.back()));
    });
    std::vector<PieceRun> runs;
    bool breakBefore = true;
    for (const SyncedPiece& p : pieces) {
        if (!std::isfinite(p.start) || p.start >= kEndMarkerTime) continue;
        const bool startsLine = !marksBreaks || breakBefore || (!p.text.empty() && IsLineEnd(p.text.front()));
        if (startsLine || runs.empty()) runs.push_back({p.start, {}});
        runs.back().pieces.push_back(&p);
        breakBefore = !p.text.empty() && IsLineEnd(p.text.back());
    }

    LyricsContent content;
    content.lines.reserve(runs.size());
    content.cues.reserve(runs.size());
    for (const PieceRun& run : runs) {
        std::u16string text;
        if (run.pieces.size() == 1) {
            text = PieceText(run.pieces.front()->text);
        } else {
            for (const SyncedPiece* p : run.pieces) {
                if (text.size() >= LyricsLineReader::kMaxLineUnits) break;
                text += FormatWordTag(p->start);
                text += PieceText(p->text);
            }
        }
        if (text.size() > LyricsLineReader::kMaxLineUnits) text.resize(LyricsLineReader::kMaxLineUnits);
        content.cues.push_back({static_cast<int32_t>(content.lines.size()), run.start});
        content.lines.push_back(MakeLrcLine(text));
    }
    // Frames are written in time order, but nothing makes a tagger keep it.
    std::stable_sort(content.cues.begin(), content.cues.end(),
                     [](const LyricCue& a, const LyricCue& b) { return a.start < b.start; });
    return content;
}

std::optional<LyricsContent> ChooseEmbeddedLyrics(const EmbeddedLyrics& found) {
    for (const auto& list : found.synced) {
        LyricsContent content = SyncedPiecesToContent(list);
        if (!content.cues.empty()) return content;
    }
    for (const auto& text : found.texts) {
        if (!LooksLikeLrc(text)) continue;
        LyricsContent content = ReadText(text, LyricsFileKind::Lrc);
        if (!content.cues.empty()) return content;
    }
    for (const auto& text : found.texts) {
        const std::u16string_view t = Bounded(text);
        // A text that looked like LRC but gave no cue would show its raw tags: not lyrics.
        if (LooksLikeLrc(t) || std::all_of(t.begin(), t.end(), IsBlank)) continue;
        return ReadText(t, LyricsFileKind::PlainText);
    }
    return std::nullopt;
}

}  // namespace tl
