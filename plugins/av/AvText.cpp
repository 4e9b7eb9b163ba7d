/*
 * Turns UTF-16 paths into the bytes of file names, and UTF-8 text into bounded UTF-16 buffers.
 * NativePath cuts a path at its escaped bytes, has Encode convert the text between them and puts
 * the raw bytes back in their places. The character set is looked up once per path, so all its
 * runs are encoded alike, and one run that fails empties the whole result.
 */
#include "plugins/av/AvText.h"

#include <iconv.h>
#include <langinfo.h>

#include <cstring>
#include <string_view>

namespace tlav {

namespace {

bool IsEscapedByte(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// "UTF-8", or the locale's own set when it is something else than plain ASCII.
std::string LocaleCharset() {
    const char* c = nl_langinfo(CODESET);
    if (c == nullptr || *c == 0) return "UTF-8";
    const std::string_view cs(c);
    if (cs == "ANSI_X3.4-1968" || cs == "ASCII" || cs == "US-ASCII" || cs == "POSIX" || cs == "C") return "UTF-8";
    return std::string(cs);
}

bool IsUtf8(const std::string& cs) {
    std::string lower;
    for (char ch : cs) lower += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
    return lower == "utf-8" || lower == "utf8";
}

// One code point from UTF-16; lone surrogates come back as themselves.
char32_t NextPoint(std::u16string_view s, size_t& i) {
    // Needs i < s.size() and moves i past one or two units. D83D DE00 gives 0x10000 + (0x3D << 10)
    // + 0x200 = 0x1F600.
    const char16_t c = s[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i++] - 0xDC00);
    return c;
}

void PutUtf8(char32_t p, std::string& out) {
    // A surrogate has no valid UTF-8 form, so a lone one is written as U+FFFD.
    if (p >= 0xD800 && p <= 0xDFFF) p = 0xFFFD;
    if (p < 0x80) {
        out += static_cast<char>(p);
    } else if (p < 0x800) {
        out += static_cast<char>(0xC0 | (p >> 6));
        out += static_cast<char>(0x80 | (p & 0x3F));
    } else if (p < 0x10000) {
        out += static_cast<char>(0xE0 | (p >> 12));
        out += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (p & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (p >> 18));
        out += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (p & 0x3F));
    }
}

bool Encode(std::u16string_view run, const std::string& charset, std::string& out) {
    if (IsUtf8(charset)) {
        for (size_t i = 0; i < run.size();) PutUtf8(NextPoint(run, i), out);
        return true;
    }
    // The byte order is named outright and the loop below writes the low byte first, so the host's
    // own order does not matter and no byte order mark is needed.
    iconv_t cd = iconv_open(charset.c_str(), "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in;
    for (char16_t c : run) {
        in += static_cast<char>(c & 0xFF);
        in += static_cast<char>(c >> 8);
    }
    char* src = in.data();
    size_t left = in.size();
    // Room for eight output bytes per UTF-16 unit, plus 16 spare; running out would make iconv
    // fail and the path come back empty.
    std::string buf(in.size() * 4 + 16, '\0');
    char* dst = buf.data();
    size_t room = buf.size();
    const size_t r = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return false;   // a name the disk cannot hold names no file
    out.append(buf.data(), buf.size() - room);
    return true;
}

}  // namespace

std::string NativePath(const char16_t* path) {
    if (path == nullptr || *path == 0) return {};
    const std::u16string_view p(path);
    const std::string charset = LocaleCharset();
    std::string out;
    size_t start = 0;
    // Runs one step past the last unit so that the final run is encoded by the same code. For "a",
    // U+DC80, "b": i = 1 encodes "a" and adds byte 0x80, then i = 3 encodes "b".
    for (size_t i = 0; i <= p.size(); ++i) {
        const bool end = i == p.size();
        // The low half of a pair is a character, not an escape.
        const bool escape = !end && IsEscapedByte(p[i]) && !(i > 0 && p[i - 1] >= 0xD800 && p[i - 1] <= 0xDBFF);
        if (!end && !escape) continue;
        if (i > start && !Encode(p.substr(start, i - start), charset, out)) return {};
        if (escape) out += static_cast<char>(p[i] & 0xFF);
        start = i + 1;
    }
    return out;
}

std::u16string LowerExtension(const char16_t* path) {
    if (path == nullptr) return {};
    const std::u16string_view p(path);
    const size_t slash = p.rfind(u'/');
    const size_t dot = p.rfind(u'.');
    // A dot before the last slash belongs to a directory: "/a.b/c" has no extension.
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return {};
    std::u16string ext(p.substr(dot + 1));
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return ext;
}

size_t CopyUtf8(const char* utf8, char16_t* out, size_t capacity) {
    if (out == nullptr || capacity == 0) return 0;
    size_t n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    while (*s) {
        char32_t p = 0xFFFD;
        int more = 0;
        if (*s < 0x80) { p = *s; }
        else if ((*s & 0xE0) == 0xC0) { p = *s & 0x1F; more = 1; }
        else if ((*s & 0xF0) == 0xE0) { p = *s & 0x0F; more = 2; }
        else if ((*s & 0xF8) == 0xF0) { p = *s & 0x07; more = 3; }
        else { more = -1; }
        ++s;
        if (more < 0) {
            p = 0xFFFD;
        } else {
            int k = 0;
            // Stops at the first byte that is no continuation, the terminator included, so a cut
            // sequence is never read past its end. E2 82 41 becomes one U+FFFD, then "A".
            for (; k < more && (*s & 0xC0) == 0x80; ++k, ++s) p = (p << 6) | (*s & 0x3F);
            // The smallest value that needs each length; a lower one is an overlong form, such as
            // C0 80, which decodes to 0.
            const char32_t least[] = {0, 0x80, 0x800, 0x10000};
            if (k < more || p < least[more] || p > 0x10FFFF || (p >= 0xD800 && p <= 0xDFFF)) p = 0xFFFD;
        }
        const size_t units = p >= 0x10000 ? 2 : 1;
        // The extra 1 keeps a place for the terminator: with capacity 3 and two units written,
        // nothing more fits.
        if (n + units + 1 > capacity) break;   // cut before a character that does not fit whole
        if (units == 2) {
            out[n++] = static_cast<char16_t>(0xD800 + ((p - 0x10000) >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + ((p - 0x10000) & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(p);
        }
    }
    out[n] = 0;
    return n;
}

size_t CopyAscii(const char* text, char16_t* out, size_t capacity) { return CopyUtf8(text, out, capacity); }

}  // namespace tlav
