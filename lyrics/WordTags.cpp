#include "lyrics/WordTags.h"

#include <cmath>

#include "lyrics/TimeTag.h"

namespace tl {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Longest tag we take: a handful of minute digits and a two-decimal fraction leave room to spare;
// anything longer is text.
constexpr size_t kMaxTagChars = 24;

struct TagAt {
    size_t length = 0;  // of the whole tag, brackets included; 0 when none starts here
    double time = 0.0;
};

// A tag is "<" digits ":" ["-"] digits ["." digits] ">"; the minus is what the writer puts in
// front of a time shifted before the start of the track.
TagAt ReadTagAt(std::u16string_view s, size_t at) {
    if (at >= s.size() || s[at] != u'<') return {};
    size_t i = at + 1;
    const size_t limit = std::min(s.size(), at + kMaxTagChars);
    const size_t minutesBegin = i;
    while (i < limit && IsDigit(s[i])) ++i;
    if (i == minutesBegin || i >= limit || s[i] != u':') return {};
    ++i;
    if (i < limit && s[i] == u'-') ++i;
    const size_t secondsBegin = i;
    while (i < limit && IsDigit(s[i])) ++i;
    if (i == secondsBegin) return {};
    if (i < limit && s[i] == u'.') {
        ++i;
        while (i < limit && IsDigit(s[i])) ++i;
    }
    if (i >= limit || s[i] != u'>') return {};
    // The strict form checked above, read here: the bracket tags' reader would also take
    // spaces and exponents, which inside sung text are words.
    const double minutes = ReadDecimalPrefix(s.substr(minutesBegin, i)).value_or(0.0);
    const size_t sign = s[secondsBegin - 1] == u'-' ? secondsBegin - 1 : secondsBegin;
    const double seconds = ReadDecimalPrefix(s.substr(sign, i - sign)).value_or(0.0);
    const double time = minutes * 60.0 + seconds;
    if (!std::isfinite(time)) return {};
    return {i + 1 - at, time};
}

std::u16string FormatWordTag(double seconds) {
    std::u16string tag = FormatTimeTag(seconds);  // "[mm:ss.xx]"
    tag.front() = u'<';
    tag.back() = u'>';
    return tag;
}

}  // namespace

TaggedText ReadWordTags(std::u16string_view line) {
    TaggedText out;
    out.text.reserve(line.size());
    for (size_t i = 0; i < line.size();) {
        if (const TagAt tag = ReadTagAt(line, i); tag.length > 0) {
            out.words.push_back({out.text.size(), tag.time});
            i += tag.length;
            continue;
        }
        out.text += line[i++];
    }
    return out;
}

bool HasWordTags(std::u16string_view line) {
    for (size_t i = line.find(u'<'); i != std::u16string_view::npos; i = line.find(u'<', i + 1))
        if (ReadTagAt(line, i).length > 0) return true;
    return false;
}

bool FirstWordTime(std::u16string_view line, double& time) {
    for (size_t i = line.find(u'<'); i != std::u16string_view::npos; i = line.find(u'<', i + 1)) {
        if (const TagAt tag = ReadTagAt(line, i); tag.length > 0) {
            time = tag.time;
            return true;
        }
    }
    return false;
}

std::u16string ShiftWordTags(std::u16string_view line, double seconds) {
    std::u16string out;
    out.reserve(line.size() + 8);
    for (size_t i = 0; i < line.size();) {
        if (const TagAt tag = ReadTagAt(line, i); tag.length > 0) {
            const double moved = tag.time + seconds;
            // A time that cannot be written keeps its old tag rather than losing the word's timing.
            out += std::isfinite(moved) && std::fabs(moved) < 1e9 ? FormatWordTag(moved)
                                                                  : std::u16string(line.substr(i, tag.length));
            i += tag.length;
            continue;
        }
        out += line[i++];
    }
    return out;
}

size_t SungLength(const TaggedText& tagged, double t, double lineStart, double shift) {
    if (tagged.words.empty()) return 0;
    size_t sung = 0;
    if (t >= lineStart) sung = std::min(tagged.words.front().offset, tagged.text.size());
    for (size_t k = 0; k < tagged.words.size(); ++k) {
        if (!(tagged.words[k].time + shift <= t)) continue;
        const size_t end = k + 1 < tagged.words.size() ? tagged.words[k + 1].offset : tagged.text.size();
        sung = std::max(sung, std::min(end, tagged.text.size()));
    }
    return sung;
}

}  // namespace tl
