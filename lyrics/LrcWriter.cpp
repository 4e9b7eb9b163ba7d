#include "lyrics/LrcWriter.h"

#include "lyrics/LyricsDocument.h"
#include "lyrics/TimeTag.h"
#include "platform/AtomicFile.h"

namespace tl {

std::u16string FormatLrcLine(double start, const LyricLine& line) {
    std::u16string s = FormatTimeTag(start) + line.text;
    if (line.comparison) s += u'`' + *line.comparison;
    return s;
}

std::string LrcFileBytes(const std::vector<TimedLine>& lines) {
    std::string bytes("\xFF\xFE", 2);
    static const LyricLine kNoText;
    for (const TimedLine& entry : lines) {
        const std::u16string text = FormatLrcLine(entry.start, entry.line ? *entry.line : kNoText) + u'\n';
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
    for (int i = 0; i < document.CueCount(); ++i) out.push_back({document.CueTime(i), &document.CueLine(i)});
    return out;
}

bool WriteLrcFile(const std::u16string& path, const std::vector<TimedLine>& lines) {
    if (path.empty()) return false;
    return WriteFileAtomically(path, LrcFileBytes(lines));
}

}  // namespace tl
