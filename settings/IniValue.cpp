/*
 * Finds one value in INI-like text in a single forward pass, and turns a value into a number. The
 * UTF-16 lookup converts the section and key names, runs the byte lookup with them and converts
 * only the value found, so names are matched as bytes.
 */
#include "settings/IniValue.h"

#include <climits>
#include <cstdint>

#include "platform/Text.h"

namespace tl {

namespace {

// Next line of text without its "\n"; false at the end.
bool NextLine(std::string_view text, size_t& pos, std::string_view& line) {
    if (pos >= text.size()) return false;
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(pos, end - pos);
    // After a last line without "\n" this is size + 1, which is why the test at the top is >= and
    // not ==.
    pos = end + 1;
    return true;
}

}  // namespace

std::optional<std::string> ReadIniBytes(std::string_view text, std::string_view section,
                                        std::string_view key) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t pos = 0;
    std::string_view line;
    bool inSection = false;
    while (NextLine(text, pos, line)) {
        if (!inSection) {
            if (line.empty() || line[0] != '[') continue;
            size_t close = line.find(']');
            if (close == std::string_view::npos) continue;
            // The name stops at "]", so a "\r" or other text after it does not disturb the match.
            inSection = line.substr(1, close - 1) == section;
            continue;
        }
        if (!line.empty() && line[0] == '[') return std::nullopt;
        if (!line.empty() && line[0] == ';') continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        if (line.substr(0, eq) != key) continue;
        std::string_view value = line.substr(eq + 1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.remove_suffix(1);
        // The first line with the key wins. A key with nothing after "=" gives an empty string,
        // which differs from nullopt for a missing key.
        return std::string(value);
    }
    return std::nullopt;
}

std::optional<std::u16string> ReadIniValue(std::string_view text, std::u16string_view section,
                                           std::u16string_view key) {
    auto bytes = ReadIniBytes(text, Utf16ToSystem(section), Utf16ToSystem(key));
    if (!bytes) return std::nullopt;
    return SystemToUtf16(*bytes);
}

int ParseIniInt(std::u16string_view value) {
    size_t i = 0;
    auto isSpace = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (i < value.size() && isSpace(value[i])) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == u'+' || value[i] == u'-')) negative = value[i++] == u'-';
    int64_t n = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
        n = n * 10 + (value[i] - u'0');
        // The cap, 2147483648, is one above INT32_MAX, so negating it still gives exactly
        // INT32_MIN. Applied at each digit, it keeps n * 10 far within 64 bits however long the
        // number is.
        if (n > int64_t(INT32_MAX) + 1) n = int64_t(INT32_MAX) + 1;   // saturate; clamped below
    }
    if (negative) n = -n;
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int>(n);
}

}  // namespace tl
