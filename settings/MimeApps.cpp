/*
 * Looks up, sets and removes the default application of a MIME type in the text of a mimeapps.list
 * file, without touching files itself. The text is cut into lines that remember their offsets;
 * tests use trimmed views, while copying uses the offsets. An edit therefore keeps comments, other
 * groups and spacing as they were.
 */
#include "settings/MimeApps.h"

#include <vector>

namespace tl {

namespace {

constexpr std::string_view kGroup = "[Default Applications]";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The body points into the caller's text, which must outlive the line.
struct Line {
    size_t begin;   // offset of the line in the text
    size_t end;     // offset past its "\n" (or the end of the text)
    std::string_view body;   // without the line end
};

std::vector<Line> Lines(std::string_view text) {
    std::vector<Line> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t stop = nl == std::string_view::npos ? text.size() : nl;
        // "a\nb" gives offsets 0 to 2 with body "a", then 2 to 3 with body "b".
        out.push_back({pos, nl == std::string_view::npos ? text.size() : nl + 1, text.substr(pos, stop - pos)});
        pos = out.back().end;
    }
    return out;
}

bool IsGroupHeader(std::string_view body) {
    std::string_view t = Trim(body);
    // The "]" is not required, so a malformed header still ends the group before it.
    return !t.empty() && t.front() == '[';
}

// The key of an entry line ("type=value"), empty for other lines.
std::string_view KeyOf(std::string_view body) {
    std::string_view t = Trim(body);
    if (t.empty() || t.front() == '#') return {};
    size_t eq = t.find('=');
    return eq == std::string_view::npos ? std::string_view{} : Trim(t.substr(0, eq));
}

}  // namespace

std::optional<std::string> DefaultApplicationsEntry(std::string_view text, std::string_view mimeType) {
    bool inGroup = false;
    for (const Line& l : Lines(text)) {
        if (IsGroupHeader(l.body)) {
            // Set anew at each header, so a repeated group is searched too.
            inGroup = Trim(l.body) == kGroup;
            continue;
        }
        if (inGroup && KeyOf(l.body) == mimeType) {
            std::string_view t = Trim(l.body);
            // Cuts at the first "=", so the value may contain more of them.
            return std::string(Trim(t.substr(t.find('=') + 1)));
        }
    }
    return std::nullopt;
}

// An empty value removes the type's entries and adds nothing, not even the group.
std::string SetDefaultApplicationsEntry(std::string_view text, std::string_view mimeType, std::string_view value) {
    const std::string newLine = std::string(mimeType) + "=" + std::string(value) + "\n";
    std::string out;
    out.reserve(text.size() + newLine.size() + kGroup.size() + 2);
    bool inGroup = false, groupSeen = false, done = false;
    for (const Line& l : Lines(text)) {
        if (IsGroupHeader(l.body)) {
            inGroup = Trim(l.body) == kGroup;
            out.append(text.substr(l.begin, l.end - l.begin));
            // A header that ends the text without "\n" needs one, or the new entry would join its
            // line.
            if (l.end == text.size() && text.back() != '\n') out += '\n';
            if (inGroup && !groupSeen) {
                groupSeen = true;
                // Added at the top of the group unless a line for the type follows; then that
                // line is replaced where it stands.
                bool later = false;
                // The look-ahead stops at the next header, since a line for the type in another
                // group does not count.
                for (const Line& m : Lines(text.substr(l.end))) {
                    if (IsGroupHeader(m.body)) break;
                    if (KeyOf(m.body) == mimeType) later = true;
                }
                if (!later && !value.empty()) {
                    out += newLine;
                    done = true;
                }
            }
            continue;
        }
        if (inGroup && KeyOf(l.body) == mimeType) {
            if (!done && !value.empty()) out += newLine;
            // Once the entry is placed, further lines for the type are dropped, also in a repeated
            // group, so one entry remains.
            done = true;
            continue;
        }
        out.append(text.substr(l.begin, l.end - l.begin));
    }
    // The group is appended after a blank line: "x=1" becomes "x=1\n\n", then the header and the
    // entry. An empty text gets no blank line.
    if (!groupSeen && !value.empty()) {
        if (!out.empty() && out.back() != '\n') out += '\n';
        if (!out.empty()) out += '\n';
        out += kGroup;
        out += '\n';
        out += newLine;
    }
    return out;
}

std::string FirstDesktopId(std::string_view value) {
    // Without ";" find gives npos and substr takes the whole value; "a.desktop;b.desktop" gives
    // "a.desktop".
    return std::string(Trim(value.substr(0, value.find(';'))));
}

}  // namespace tl
