#pragma once
// Helpers for the lyrics tests: the byte forms of lyrics files (tests/support has the folder).
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "tests/support/TempDir.h"

namespace tl::test {

inline void WriteBytes(const std::u16string& path, std::string_view bytes) {
    std::ofstream f(PathToNative(path), std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::u16string& path) {
    std::ifstream f(PathToNative(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// UTF-16 little-endian bytes, with the FF FE mark in front when asked.
inline std::string Utf16Le(std::u16string_view text, bool mark = true) {
    std::string b = mark ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t c : text) {
        b += static_cast<char>(c & 0xFF);
        b += static_cast<char>(c >> 8);
    }
    return b;
}

inline std::u16string U16(std::string_view utf8) { return Utf8ToUtf16(utf8); }

}  // namespace tl::test
