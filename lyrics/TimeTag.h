#pragma once
// LRC time tags: "mm:ss.xx" between brackets, read and written. Both ignore the C locale's decimal
// point, so a program running under a locale that writes "1,5" still reads and writes "1.5".
#include <optional>
#include <string>
#include <string_view>

namespace tl {

// The number at the start of text, read like a floating-point literal: leading white space, a
// sign, digits with one optional point, an optional exponent; it stops at the first character that
// cannot continue it. nullopt when no number starts there. Overflow gives an infinity.
std::optional<double> ReadDecimalPrefix(std::u16string_view text);

// Seconds for the text of a tag (without brackets), or nullopt when the tag is no time:
// "01:23.45" 83.45, "1:5" 65, "02:" 120, "1.5:00" 90, "01:02:03" 62, "00:7x" 7, "12" 0,
// "00:-1.00" -1; "ar:abba", " 01:00" and "-1:00" are no time. A part before or after the colon
// longer than 99 characters, or a result that is not finite, is no time either.
std::optional<double> ParseTagTime(std::u16string_view tag);

// "[mm:ss.xx]": minutes of at least two digits, seconds with two decimals and two integer digits.
// 83.456 "[01:23.46]", 5 "[00:05.00]", 3600 "[60:00.00]", 9.996 "[00:10.00]". A negative time is
// written as "[00:-ss.xx]" so that it still reads back (a cue shifted before the start of the
// track). ParseTagTime of the text between the brackets gives the written value.
std::u16string FormatTimeTag(double seconds);

}  // namespace tl
