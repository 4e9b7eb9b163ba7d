/*
 * Turns the bytes of a lyrics file into lines and the timed cues that refer to them by index.
 * ParseLyricsBytes picks one of two readers by the kind it is given, and both pull from a
 * LyricsLineReader until it ends. ParseLrcLine handles one line at a time and carries the offset
 * in the content from line to line, so lines must be read in file order.
 */
#include "lyrics/LrcParser.h"

#include <algorithm>
#include <cmath>

#include "lyrics/TimeTag.h"
#include "platform/Text.h"

namespace tl {

namespace {

bool IsTokenSeparator(char16_t c) { return c == u'[' || c == u']' || c == u'\r' || c == u'\n'; }

void ParseLrcLine(std::u16string_view line, LyricsContent& content) {
    std::u16string text;
    bool madeCue = false;
    // The index this line will have once pushed; it holds because a call pushes at most one line,
    // and does so whenever it made a cue. "[00:10.00][00:20.00]Hi" gives two cues naming one line.
    const auto lineIndex = static_cast<int32_t>(content.lines.size());
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && IsTokenSeparator(line[i])) ++i;
        if (i == n) break;
        const size_t begin = i;
        while (i < n && !IsTokenSeparator(line[i])) ++i;
        std::u16string_view token = line.substr(begin, i - begin);
        // Only a token directly between "[" and "]" is a tag; in "a]b" both pieces are text and
        // join as "ab".
        const bool isTag = begin > 0 && line[begin - 1] == u'[' && i < n && line[i] == u']';
        if (!isTag) {
            text += token;
            continue;
        }
        const std::u16string tag = ToLowerAscii(token);
        // A match has at least seven characters, so the substr(7) below cannot throw.
        if (tag.find(u"offset:") != std::u16string::npos) {
            // The tag holds milliseconds, read from its eighth character on.
            double ms = ReadDecimalPrefix(std::u16string_view(tag).substr(7)).value_or(0.0);
            if (std::isfinite(ms)) content.offset = ms * 0.001;
            continue;
        }
        const std::optional<double> time = ParseTagTime(tag);
        if (!time) continue;  // ti:, ar:, a bracketed word
        // After "[offset:500]" a tag of 10 s gives a cue at 9.5 s.
        const double start = *time - content.offset;
        if (!std::isfinite(start) || start >= kEndMarkerTime) continue;
        content.cues.push_back({lineIndex, start});
        madeCue = true;
    }
    if (madeCue) content.lines.push_back(MakeLrcLine(text));
}

}  // namespace

LyricLine MakeLrcLine(std::u16string_view text) {
    LyricLine line;
    size_t i = 0;
    // Counts non-empty pieces and stops at two: "a``b`c" gives text "a" and comparison "b", and
    // "c" is dropped.
    int piece = 0;
    while (i < text.size() && piece < 2) {
        while (i < text.size() && text[i] == u'`') ++i;
        if (i == text.size()) break;
        size_t b = i;
        while (i < text.size() && text[i] != u'`') ++i;
        if (piece++ == 0) line.text = std::u16string(text.substr(b, i - b));
        else line.comparison = std::u16string(text.substr(b, i - b));
    }
    // A line of separators only is a line without text.
    if (line.text.empty()) line.text.assign(1, u' ');
    return line;
}

void ParseLrc(LyricsLineReader& reader, LyricsContent& content) {
    while (!reader.AtEnd()) ParseLrcLine(reader.ReadLine(), content);
    // Each cue goes behind every cue of an equal or earlier time: a stable sort of the reading order
    // (a linear insertion per cue would be quadratic on a hostile file).
    std::stable_sort(content.cues.begin(), content.cues.end(),
                     [](const LyricCue& a, const LyricCue& b) { return a.start < b.start; });
}

void ParsePlainText(LyricsLineReader& reader, LyricsContent& content) {
    while (!reader.AtEnd()) {
        std::u16string text = reader.ReadLine();
        const auto index = static_cast<int32_t>(content.lines.size());
        // The third line has index 2 and so starts at 6 s.
        content.cues.push_back({index, 3.0 * index});
        content.lines.push_back({text.empty() ? std::u16string(u" ") : std::move(text), std::nullopt});
    }
}

LyricsContent ParseLyricsBytes(std::string_view fileBytes, LyricsFileKind kind, uint32_t codePage) {
    LyricsContent content;
    LyricsLineReader reader(fileBytes, codePage);
    if (kind == LyricsFileKind::Lrc) ParseLrc(reader, content);
    else ParsePlainText(reader, content);
    return content;
}

}  // namespace tl
