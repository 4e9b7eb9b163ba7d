#pragma once
// The text of a ".gps" skin file: which picture files and colours a skin names. Pure functions over
// the file's bytes, so the reader can be tested and fuzzed without Qt or files.
//
// Rules (kept as the handheld read them):
// - The file is byte text in the system code page, read line by line as fgets(buffer, 260) reads
//   it: a line longer than 259 bytes comes in pieces, each taken as a line of its own, and a line
//   ends for the reader at its first NUL byte.
// - Only the first section "[Tunelume Skin PocketPC]" is read; the name is compared exactly and a
//   "[" line without "]" names no section. The next line starting with "[" ends it.
// - Inside it, ";" lines are comments and lines without "=" are skipped. The key is the text
//   before the first "=", compared exactly (no spaces trimmed); the first occurrence of a key wins.
// - A value is converted to UTF-16; one trailing line feed, a carriage return before it (files
//   written on other systems) and then all trailing spaces are removed.
// A UTF-8 byte-order mark before the first line is skipped. Work is linear in the input.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

constexpr std::string_view kSkinSection = "Tunelume Skin PocketPC";
// Longer files are refused as unreadable: a real skin file is a few hundred bytes.
constexpr size_t kMaxSkinFileBytes = 1u << 20;

class SkinFile {
public:
    // No file: every key reads as empty.
    SkinFile() = default;

    static SkinFile Parse(std::string_view bytes);
    // Reads the file at `path`; a missing, unreadable or oversized file gives every key empty. The
    // folder is set either way, as pictures are looked for beside the skin file.
    static SkinFile Read(const std::u16string& path);

    // The value of `key` in UTF-16, empty when the key is absent.
    std::u16string Value(std::string_view key) const;
    bool Has(std::string_view key) const { return values_.find(key) != values_.end(); }
    size_t KeyCount() const { return values_.size(); }

    // The skin file's folder with its trailing "/" (empty for a bare file name).
    const std::u16string& Folder() const { return folder_; }
    // Folder + the value of `key`: the picture file a key names; empty when the key is empty.
    std::u16string PicturePath(std::string_view key) const;

private:
    std::map<std::string, std::string, std::less<>> values_;  // raw bytes after the "="
    std::u16string folder_;
};

// The path up to and including its last "/"; empty when it has none.
std::u16string SkinFolder(std::u16string_view path);

// The C library's atoi on UTF-16: leading white space, a sign, digits; clamped to the int range.
int SkinNumber(std::u16string_view value);

// "Version": its number, 2 when the key is missing or empty.
int SkinVersion(const SkinFile& file);

// A flag ("Disp", "Playlist"): non-zero is on; an empty value keeps `fallback`.
bool SkinFlag(std::u16string_view value, bool fallback);

struct SkinRgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const SkinRgb&) const = default;
};
// "red, green, blue" in decimals, each cut to its low 8 bits (300 gives 44, -1 gives 255); a value
// with fewer than two commas keeps `fallback`.
SkinRgb SkinColorValue(std::u16string_view value, SkinRgb fallback);

}  // namespace tl
