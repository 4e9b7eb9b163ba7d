#include "plugins/common/PluginPath.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

namespace tlplugin {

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

// The locale's character set for file names; empty means UTF-8 (also for plain ASCII, which
// could not hold most names).
std::string NameCharset() {
    const char* c = nl_langinfo(CODESET);
    if (c == nullptr || *c == 0) return {};
    const std::string_view cs(c);
    if (cs == "ANSI_X3.4-1968" || cs == "ASCII" || cs == "US-ASCII") return {};
    std::string lower;
    for (char ch : cs) lower += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
    if (lower == "utf-8" || lower == "utf8") return {};
    return std::string(cs);
}

// A run of UTF-16 text (no escapes in it) as UTF-8; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view run) {
    std::string out;
    for (size_t i = 0; i < run.size(); ++i) {
        const char16_t c = run[i];
        if (IsHigh(c) && i + 1 < run.size() && IsLow(run[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(run[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHigh(c) || IsLow(c)) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

// The run in `charset`, a '?' for each character it cannot hold; UTF-8 when iconv does not know
// the set.
void AppendRun(std::string& out, std::u16string_view run, const std::string& charset) {
    if (run.empty()) return;
    const std::string utf8 = ToUtf8(run);
    if (charset.empty()) {
        out += utf8;
        return;
    }
    iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out += utf8;
        return;
    }
    char* src = const_cast<char*>(utf8.data());
    size_t left = utf8.size();
    char buf[1024];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // A character the set cannot hold: one '?', then the next character.
        out += '?';
        size_t skip = 1;
        while (skip < left && (static_cast<uint8_t>(src[skip]) & 0xC0) == 0x80) ++skip;
        src += skip;
        left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buf;
    size_t room = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &room);   // any closing shift sequence
    out.append(buf, static_cast<size_t>(dst - buf));
    iconv_close(cd);
}

}  // namespace

std::string NativePath(const char16_t* path) {
    if (path == nullptr || *path == 0) return {};
    const std::u16string_view p(path);
    const std::string charset = NameCharset();
    std::string out;
    size_t start = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // The low half of a pair is a character, not an escape.
        if (!IsEscapedByte(p[i]) || (i > 0 && IsHigh(p[i - 1]))) continue;
        AppendRun(out, p.substr(start, i - start), charset);
        out += static_cast<char>(p[i] & 0xFF);
        start = i + 1;
    }
    AppendRun(out, p.substr(start), charset);
    return out;
}

size_t CopyUtf8(const char* utf8, char16_t* out, size_t capacity) {
    if (out == nullptr || capacity == 0) return 0;
    size_t n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8 != nullptr ? utf8 : "");
    while (*s != 0) {
        const unsigned char c = *s;
        const int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        char32_t p = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len != 0;
        // The terminator is no continuation byte, so this never reads past it.
        for (int k = 1; ok && k < len; ++k) {
            if ((s[k] & 0xC0) != 0x80) ok = false;
            else p = (p << 6) | (s[k] & 0x3F);
        }
        if (ok) {
            // Overlong forms, surrogates and values past U+10FFFF are no characters.
            static const char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (p < kLeast[len] || p > 0x10FFFF || (p >= 0xD800 && p <= 0xDFFF)) ok = false;
        }
        // A byte that starts no character: one replacement, then go on after it.
        const int used = ok ? len : 1;
        if (!ok) p = 0xFFFD;
        const size_t units = p >= 0x10000 ? 2 : 1;
        if (n + units + 1 > capacity) break;   // cut before a character that does not fit whole
        if (units == 2) {
            out[n++] = static_cast<char16_t>(0xD800 + ((p - 0x10000) >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + ((p - 0x10000) & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(p);
        }
        s += used;
    }
    out[n] = 0;
    return n;
}

std::u16string LowerExtension(const char16_t* path) {
    if (path == nullptr) return {};
    const std::u16string_view p(path);
    const size_t slash = p.rfind(u'/');
    const size_t dot = p.rfind(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return {};
    std::u16string ext(p.substr(dot + 1));
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return ext;
}

size_t CopyAscii(const char* text, char16_t* out, size_t capacity) { return CopyUtf8(text, out, capacity); }

}  // namespace tlplugin
