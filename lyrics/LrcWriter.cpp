/*
 * Builds the bytes of an LRC file from timed lines and hands them to an atomic write. A document
 * goes through DocumentTimedLines first, which pairs each cue with its line and word-tag shift;
 * FormatLrcLine then makes the text that LrcFileBytes encodes.
 */
#include "lyrics/LrcWriter.h"

#include "lyrics/LyricsDocument.h"
#include "lyrics/TimeTag.h"
#include "lyrics/WordTags.h"
#include "platform/AtomicFile.h"

namespace tl {

std::u16string FormatLrcLine(double start, const LyricLine& line, double wordShift) {
    auto words = [wordShift](const std::u16string& text) {
        return wordShift != 0.0 && HasWordTags(text) ? ShiftWordTags(text, wordShift) : text;
    };
    std::u16string s = FormatTimeTag(start) + words(line.text);
    if (line.comparison) s += u'`' + words(*line.comparison);
    return s;
}

std::string LrcFileBytes(const std::vector<TimedLine>& lines) {
    std::string bytes("\xFF\xFE", 2);
    static const LyricLine kNoText;
    for (const TimedLine& entry : lines) {
        const std::u16string text = FormatLrcLine(entry.start, entry.line ? *entry.line : kNoText, entry.wordShift) + u'\n';
        // Each UTF-16 unit goes out low byte first whatever the machine's byte order, matching the
        // mark above; "A" becomes 41 00.
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
    }
    return bytes;
}

std::vector<TimedLine> DocumentTimedLines(const LyricsDocument& document) {
    std::vector<TimedLine> out;
    out.reserve(static_cast<size_t>(document.CueCount()));
    for (int i = 0; i < document.CueCount(); ++i) {
        // Borrowed from the document: the entries stay usable only until its lines are replaced or
        // destroyed.
        const LyricLine* line = &document.CueLine(i);
        out.push_back({document.CueTime(i), line, document.WordTagShift(line, document.CueTime(i))});
    }
    return out;
}

bool WriteLrcFile(const std::u16string& path, const std::vector<TimedLine>& lines) {
    if (path.empty()) return false;
    return WriteFileAtomically(path, LrcFileBytes(lines));
}

}  // namespace tl
