#include "plugins/wma/PluginText.h"

#include <glib.h>

namespace orrindec {

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsEscapedByte(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The charset file names are written in: the locale's, or UTF-8 when that is plain ASCII.
// Empty means UTF-8.
std::string NameCharset() {
    const char* charset = nullptr;
    if (g_get_charset(&charset) || charset == nullptr) return {};
    const std::string cs = charset;
    if (cs == "ANSI_X3.4-1968" || cs == "ASCII" || cs == "US-ASCII") return {};
    return cs;
}

// One run of ordinary text in the name charset; characters it cannot hold become '?'.
void AppendRun(std::string& out, const std::string& utf8, const std::string& charset) {
    if (utf8.empty()) return;
    if (charset.empty()) {
        out += utf8;
        return;
    }
    gsize written = 0;
    gchar* converted = g_convert_with_fallback(utf8.data(), static_cast<gssize>(utf8.size()), charset.c_str(),
                                               "UTF-8", "?", nullptr, &written, nullptr);
    if (converted == nullptr) {
        out += utf8;
        return;
    }
    out.append(converted, written);
    g_free(converted);
}

}  // namespace

bool HasWmaExtension(const char16_t* path) {
    if (path == nullptr) return false;
    size_t n = 0;
    while (path[n] != 0) ++n;
    if (n < 4) return false;
    const char16_t* tail = path + n - 4;
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
    return tail[0] == u'.' && lower(tail[1]) == u'w' && lower(tail[2]) == u'm' && lower(tail[3]) == u'a';
}

std::string NativePath(const char16_t* path) {
    std::string out;
    if (path == nullptr) return out;
    const std::string charset = NameCharset();
    std::string run;  // UTF-8 of the ordinary text since the last escaped byte
    for (size_t i = 0; path[i] != 0; ++i) {
        const char16_t c = path[i];
        if (IsHigh(c) && IsLow(path[i + 1])) {
            AppendUtf8(run, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(path[i + 1]) - 0xDC00));
            ++i;
        } else if (IsEscapedByte(c)) {
            AppendRun(out, run, charset);
            run.clear();
            out += static_cast<char>(c & 0xFF);
        } else if (IsHigh(c) || IsLow(c)) {
            AppendUtf8(run, 0xFFFD);
        } else {
            AppendUtf8(run, c);
        }
    }
    AppendRun(out, run, charset);
    return out;
}

size_t CopyUtf8(const std::string& utf8, char16_t* out, size_t capacity) {
    if (out == nullptr || capacity == 0) return 0;
    size_t n = 0;
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();
    while (p < end) {
        gunichar cp = g_utf8_get_char_validated(p, end - p);
        const char* next;
        if (cp == static_cast<gunichar>(-1) || cp == static_cast<gunichar>(-2)) {
            cp = 0xFFFD;  // a stray byte: one replacement, then go on after it
            next = p + 1;
        } else {
            next = g_utf8_next_char(p);
        }
        if (cp == 0) break;
        const size_t units = cp >= 0x10000 ? 2 : 1;
        if (n + units > capacity - 1) break;
        if (units == 2) {
            out[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(cp);
        }
        p = next;
    }
    out[n] = 0;
    return n;
}

}  // namespace orrindec
