/*
 * Converts time tags to seconds and back, independently of the program's locale. ParseTagTime
 * splits at the first colon and passes both halves to ReadDecimalPrefix, which rebuilds an ASCII
 * literal for strtod; FormatTimeTag builds the text from minutes and seconds.
 */
#include "lyrics/TimeTag.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tl {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// strtod in the C locale, whatever the program's locale is.
double StrtodC(const char* s) {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(s, nullptr, c);
}

// Two or more digits, zero-padded after any sign: printf's "%0*.*f" without the C library's locale.
std::string FixedPadded(double v, int decimals, size_t width) {
    // The largest double has 309 integer digits, so with the two decimals used here the result
    // fits and r.ec needs no check.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    // The width counts the sign and the point: 5.25 at width 5 becomes "05.25".
    if (s.size() < width) s.insert(s[0] == '-' ? 1 : 0, width - s.size(), '0');
    return s;
}

}  // namespace

// Text after the number is ignored: "12.5abc" gives 12.5, while "." has no digit and gives
// nullopt.
std::optional<double> ReadDecimalPrefix(std::u16string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsSpace(text[i])) ++i;
    std::string lit;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) lit += static_cast<char>(text[i++]);
    size_t digits = 0;
    while (i < n && IsDigit(text[i])) { lit += static_cast<char>(text[i++]); ++digits; }
    if (i < n && text[i] == u'.') {
        lit += '.';
        ++i;
        while (i < n && IsDigit(text[i])) { lit += static_cast<char>(text[i++]); ++digits; }
    }
    if (digits == 0) return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-')) exp += static_cast<char>(text[j++]);
        size_t expDigits = 0;
        std::string expValue;
        while (j < n && IsDigit(text[j])) {
            // Leading zeros are skipped, so "e0005" counts as one digit against the limit below.
            if (!(expValue.empty() && text[j] == u'0')) expValue += static_cast<char>(text[j]);
            ++j;
            ++expDigits;
        }
        // Past five digits an exponent only says "overflow" or "underflow"; keep the literal short.
        if (expValue.size() > 5) expValue = "99999";
        // An "e" without digits is dropped, so "3e" reads as 3.
        if (expDigits > 0) lit += exp + (expValue.empty() ? "0" : expValue);
    }
    return StrtodC(lit.c_str());
}

std::optional<double> ParseTagTime(std::u16string_view tag) {
    size_t i = 0;
    const size_t n = tag.size();
    while (i < n && (IsDigit(tag[i]) || tag[i] == u'.')) ++i;
    // Digits and points without a colon, or an empty tag, count as time zero.
    if (i == n) return 0.0;
    if (tag[i] != u':') return std::nullopt;
    constexpr size_t kMaxPart = 99;
    if (i > kMaxPart || n - i - 1 > kMaxPart) return std::nullopt;
    // "01:02.50" gives 1 * 60 + 2.5 = 62.5; an empty half counts as 0.
    double result = ReadDecimalPrefix(tag.substr(0, i)).value_or(0.0) * 60.0;
    if (i + 1 < n) result += ReadDecimalPrefix(tag.substr(i + 1)).value_or(0.0);
    // A huge exponent such as "0:1e999" overflows to infinity and is refused here.
    if (!std::isfinite(result)) return std::nullopt;
    return result;
}

std::u16string FormatTimeTag(double t) {
    if (!std::isfinite(t) || (t < 0.0 && t > -0.005)) t = 0.0;  // no "-0.00"
    double minutes = 0.0;
    double seconds = t;
    // 75.5 splits into 1 and 15.5, "[01:15.50]". A negative time stays whole in the seconds, -75.5
    // giving "[00:-75.50]", because ParseTagTime accepts no sign before the colon.
    if (t > 0.0) {
        minutes = std::trunc(t / 60.0);
        seconds = t - 60.0 * minutes;
    }
    std::string s = "[" + FixedPadded(minutes, 0, 2) + ":" + FixedPadded(seconds, 2, 5) + "]";
    return std::u16string(s.begin(), s.end());
}

}  // namespace tl
