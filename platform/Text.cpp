/*
 * Converts text between UTF-16 and byte charsets. UTF-8 goes through the hand-written converters,
 * and other charsets go through IconvRun, which exchanges UTF-16LE bytes with iconv and repacks
 * them as code units. Broken input does not stop a conversion: it is replaced, or, for file names,
 * escaped so that PathToNative can restore it. SystemCharset is settled on its first call and
 * steers the system and path functions, so the locale must be set before any of them runs.
 */
#include "platform/Text.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <mutex>

namespace tl {

namespace {

// Does no checking of its own: Utf16ToUtf8 swaps lone surrogates for U+FFFD before calling. For
// example, U+20AC becomes E2 82 AC.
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

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // The 20 bits left after the subtraction are split in two: U+1F600 gives 0xF600, hence
        // D83D and DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

bool IsAsciiCharset(const char* cs) {
    return std::strcmp(cs, "ANSI_X3.4-1968") == 0 || std::strcmp(cs, "ASCII") == 0 ||
           std::strcmp(cs, "US-ASCII") == 0 || cs[0] == 0;
}

// One iconv conversion of a whole buffer. Undecodable input is skipped one byte (or one unit) at a
// time with a replacement written in its place.
// escapeBytes: each undecodable byte becomes the UTF-16LE code unit U+DC00 + byte instead of the
// replacement, so the conversion can be undone byte for byte (file names).
void IconvRun(iconv_t cd, size_t unit, std::string_view in, std::string& out, std::string_view replacement,
              bool escapeBytes = false) {
    // Puts the converter back in its initial shift state, since CharsetDecoder uses one descriptor
    // for many buffers.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    out.reserve(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[4096];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r != static_cast<size_t>(-1)) continue;
        // The output block was full. iconv has already moved src and srcLeft past what it
        // converted, so the next round goes on from there with an empty block.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (truncated sequence at the end): replace one unit and go on.
        if (escapeBytes) {
            // Low byte first, as UTF-16LE wants it: byte E9 is written as E9 DC, which reads back
            // as U+DCE9.
            out += static_cast<char>(*src);
            out += static_cast<char>(0xDC);
            ++src;
            --srcLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        out.append(replacement);
        // A lone last byte of two-byte input is shorter than a unit, so the skip is cut to what is
        // left.
        size_t skip = srcLeft < unit ? srcLeft : unit;
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state.
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    // With no input, iconv writes whatever bytes a stateful charset needs to return to its initial
    // state; without them such output would end in the middle of a shift.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
}

bool IconvAll(const std::string& to, const std::string& from, std::string_view in, std::string& out,
              std::string_view replacement) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // UTF-16 input is skipped two bytes at a time, or every unit after a bad one would be read out
    // of step.
    IconvRun(cd, from.rfind("UTF-16", 0) == 0 ? 2 : 1, in, out, replacement);
    iconv_close(cd);
    return true;
}

// U+FFFD as UTF-16LE bytes, because it is spliced into iconv's raw output before that is repacked
// into code units.
constexpr std::string_view kUtf16LeReplacement("\xFD\xFF", 2);

// Builds each unit from its two bytes by shifting, so the result does not depend on the machine's
// byte order. An odd last byte is dropped.
std::u16string FromUtf16LeBytes(const std::string& b) {
    std::u16string r(b.size() / 2, u'\0');
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<char16_t>(static_cast<uint8_t>(b[2 * i]) | (static_cast<uint8_t>(b[2 * i + 1]) << 8));
    return r;
}

std::string ToUtf16LeBytes(std::u16string_view s) {
    std::string b(s.size() * 2, '\0');
    for (size_t i = 0; i < s.size(); ++i) {
        b[2 * i] = static_cast<char>(s[i] & 0xFF);
        b[2 * i + 1] = static_cast<char>(s[i] >> 8);
    }
    return b;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    while (i < n) {
        uint8_t c = byte(i);
        if (c < 0x80) { out += c; ++i; continue; }
        // The lead byte gives the sequence length; 0 marks a stray continuation byte or a value
        // that cannot start a sequence.
        int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len != 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            uint8_t cc = byte(i + k);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        if (ok) {
            // Reject overlong forms, surrogates and values past U+10FFFF.
            static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
            // C0 AF has the right shape but decodes to 0x2F, below the two-byte minimum of 0x80,
            // so it is refused.
            if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
        }
        // Moves on by one byte only, so a good character after a broken sequence is kept: E2 82 41
        // gives two U+FFFD and then 'A'.
        if (!ok) { out += u'\uFFFD'; ++i; continue; }
        AppendUtf16(out, cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Undoes the split in AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

const std::string& SystemCharset() {
    static std::string cs;
    static std::once_flag once;
    // Runs once, even with several threads calling, and the reference handed out stays valid. A
    // later change of locale is not noticed.
    std::call_once(once, [] {
        // The program calls setlocale(LC_ALL, "") at start; if it has not, nl_langinfo still answers
        // for the C locale, which we treat as UTF-8.
        const char* c = nl_langinfo(CODESET);
        cs = (c == nullptr || IsAsciiCharset(c)) ? "UTF-8" : c;
    });
    return cs;
}

std::string CodePageCharset(uint32_t codePage) {
    if (codePage == 0) return SystemCharset();
    if (codePage == 950) {
        // Opened only to ask whether iconv knows the name, and closed at once; the conversion
        // opens its own descriptor.
        iconv_t cd = iconv_open("UTF-16LE", "CP950");
        if (cd != reinterpret_cast<iconv_t>(-1)) { iconv_close(cd); return "CP950"; }
        return "BIG5";
    }
    if (codePage == 65001) return "UTF-8";
    return "CP" + std::to_string(codePage);
}

std::optional<std::u16string> DecodeCharset(std::string_view bytes, const std::string& charset) {
    if (IsUtf8Charset(charset)) return Utf8ToUtf16(bytes);
    std::string out;
    if (!IconvAll("UTF-16LE", charset, bytes, out, kUtf16LeReplacement)) return std::nullopt;
    return FromUtf16LeBytes(out);
}

std::optional<std::string> EncodeCharset(std::u16string_view text, const std::string& charset) {
    if (IsUtf8Charset(charset)) return Utf16ToUtf8(text);
    std::string out;
    if (!IconvAll(charset, "UTF-16LE", ToUtf16LeBytes(text), out, "?")) return std::nullopt;
    return out;
}

bool IsUtf8Charset(const std::string& charset) {
    std::string c;
    // Upper-cases ASCII by hand, so the result does not depend on the locale.
    for (char ch : charset) c += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
    return c == "UTF-8" || c == "UTF8";
}

CharsetDecoder::CharsetDecoder(const std::string& charset) {
    if (IsUtf8Charset(charset)) {
        utf8_ = true;
        return;
    }
    iconv_t cd = iconv_open("UTF-16LE", charset.c_str());
    // When the open fails cd_ stays null, which makes Valid false and Decode return empty text.
    if (cd != reinterpret_cast<iconv_t>(-1)) cd_ = cd;
    if (charset.rfind("UTF-16", 0) == 0) unit_ = 2;
}

CharsetDecoder::~CharsetDecoder() {
    if (cd_ != nullptr) iconv_close(static_cast<iconv_t>(cd_));
}

std::u16string CharsetDecoder::Decode(std::string_view bytes) {
    if (utf8_) return Utf8ToUtf16(bytes);
    if (cd_ == nullptr || bytes.empty()) return {};
    // scratch_ is a member so that its memory can be reused from line to line; the returned text
    // is a separate string.
    IconvRun(static_cast<iconv_t>(cd_), unit_, bytes, scratch_, kUtf16LeReplacement);
    return FromUtf16LeBytes(scratch_);
}

std::u16string SystemToUtf16(std::string_view bytes) {
    auto r = DecodeCharset(bytes, SystemCharset());
    // If iconv does not know the locale's charset, the bytes are read as UTF-8 instead of being
    // lost.
    return r ? *r : Utf8ToUtf16(bytes);
}

std::string Utf16ToSystem(std::u16string_view text) {
    auto r = EncodeCharset(text, SystemCharset());
    return r ? *r : Utf16ToUtf8(text);
}

namespace {

bool IsEscapedByte(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// UTF-8 to UTF-16 where each byte that is not part of a valid sequence becomes U+DC00 + byte.
std::u16string Utf8ToUtf16Escaped(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        // Decode the longest valid sequence at i by reusing the strict decoder on at most 4 bytes.
        const uint8_t c = static_cast<uint8_t>(s[i]);
        if (c < 0x80) { out += c; ++i; continue; }
        const size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len != 0 && i + len <= s.size()) {
            std::u16string one = Utf8ToUtf16(s.substr(i, len));
            // A name that really holds U+FFFD (EF BF BD) matches here too. Its bytes are then
            // escaped one by one as DCEF DCBF DCBD, and PathToNative still restores them exactly.
            if (one.find(u'\uFFFD') == std::u16string::npos) {
                out += one;
                i += len;
                continue;
            }
        }
        out += static_cast<char16_t>(0xDC00 | c);
        ++i;
    }
    return out;
}

}  // namespace

std::string PathToNative(std::u16string_view path) {
    const bool utf8 = IsUtf8Charset(SystemCharset());
    std::string out;
    // Runs of ordinary text are converted; escaped bytes go out as the bytes they stand for.
    size_t start = 0;
    auto flush = [&](size_t end) {
        if (end <= start) return;
        std::u16string_view run = path.substr(start, end - start);
        out += utf8 ? Utf16ToUtf8(run) : Utf16ToSystem(run);
    };
    for (size_t i = 0; i < path.size(); ++i) {
        // The range alone does not prove an escape: U+1F480 is the pair D83D DC80, whose second
        // unit also falls inside it.
        if (!IsEscapedByte(path[i])) continue;
        // The low half of a pair is a character, not an escape.
        if (i > 0 && path[i - 1] >= 0xD800 && path[i - 1] <= 0xDBFF) continue;
        // The text before the escape must go out first to keep the bytes in order; start then
        // moves past the escape so that it is not converted as well.
        flush(i);
        out += static_cast<char>(path[i] & 0xFF);
        start = i + 1;
    }
    flush(path.size());
    return out;
}

std::u16string PathFromNative(std::string_view native) {
    const std::string& cs = SystemCharset();
    if (IsUtf8Charset(cs)) return Utf8ToUtf16Escaped(native);
    iconv_t cd = iconv_open("UTF-16LE", cs.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return Utf8ToUtf16Escaped(native);
    std::string out;
    // Escapes stand in for bad bytes, so the replacement is left empty and input is skipped byte
    // by byte.
    IconvRun(cd, 1, native, out, {}, true);
    iconv_close(cd);
    return FromUtf16LeBytes(out);
}

// Replaces unit for unit, so the length and all positions stay those of the input. The result is
// not fit for opening files, as escaped bytes are gone.
std::u16string DisplayText(std::u16string_view text) {
    std::u16string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const char16_t c = out[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out[i] = u'\uFFFD';
        }
    }
    return out;
}

// Letters outside A to Z come back unchanged, so EqualsNoCase treats accented capitals and small
// letters as different.
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::u16string ToLowerAscii(std::u16string_view s) {
    std::u16string r(s);
    for (auto& c : r) c = AsciiLower(c);
    return r;
}

std::u16string AsciiToUtf16(std::string_view s) {
    std::u16string r;
    r.reserve(s.size());
    // The step through uint8_t stops sign extension where char is signed: byte E9 becomes U+00E9,
    // not U+FFE9.
    for (char c : s) r += static_cast<char16_t>(static_cast<uint8_t>(c));
    return r;
}

}  // namespace tl
