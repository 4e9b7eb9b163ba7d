#pragma once
// Case-insensitive handling of paths and names: every code unit lower-cased by the Unicode
// tables (not only ASCII), independent of the process locale.
#include <string>
#include <string_view>

namespace tl {

char16_t FoldCase(char16_t c);
std::u16string FoldCase(std::u16string_view s);
// <0, 0, >0 comparing the lower-cased code units (the C library's wide case-insensitive compare).
int CompareNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace tl
