#pragma once
// The registry as the program sees it: keys named by their full path, such as
// "HKEY_CURRENT_USER\Software\Quorvane\Tunelume\MP3", each with named values of the
// handheld's types. Key paths and value names compare without regard to ASCII case, as the
// handheld's registry does. Keys and values keep the order in
// which they were first created, so a file read and written back keeps its order, and values the
// program does not know (other types included) are carried along untouched.
//
// Plain value type; not thread-safe (the user-interface thread owns it).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tl {

constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

// Registry paths of the program.
inline constexpr std::u16string_view kMainKey = u"HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3";
inline constexpr std::u16string_view kBookmarkKey =
    u"HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3\\Bookmark";
inline constexpr std::u16string_view kLocationKey =
    u"HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3\\Location";
inline constexpr std::u16string_view kKeyMapKey = u"HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3\\Key";
inline constexpr std::u16string_view kClassesRoot = u"HKEY_CLASSES_ROOT";

struct RegValue {
    std::u16string name;          // empty: the key's default value
    uint32_t type = kRegSz;
    uint32_t dword = 0;           // kRegDword
    std::u16string text;          // kRegSz (never holds a NUL)
    std::vector<uint8_t> bytes;   // kRegBinary and every other type, raw

    bool operator==(const RegValue&) const = default;
};

struct RegKey {
    std::u16string path;
    std::vector<RegValue> values;

    bool operator==(const RegKey&) const = default;
};

class Registry {
public:
    // True when the key, or a key below it, exists.
    bool KeyExists(std::u16string_view path) const;
    void CreateKey(std::u16string_view path);
    // Removes the key with its values and every key below it.
    void DeleteKey(std::u16string_view path);

    const RegValue* FindValue(std::u16string_view key, std::u16string_view name) const;
    // Typed reads: nullopt when the value is missing or of another type (a wrong type counts as
    // missing). GetString also refuses a text longer than maxChars, as a fixed buffer would.
    std::optional<uint32_t> GetDword(std::u16string_view key, std::u16string_view name) const;
    std::optional<std::u16string> GetString(std::u16string_view key, std::u16string_view name,
                                            size_t maxChars = SIZE_MAX) const;
    std::optional<std::vector<uint8_t>> GetBinary(std::u16string_view key, std::u16string_view name) const;

    // Writes create the key when needed and replace a value of the same name in place.
    void SetValue(std::u16string_view key, RegValue value);
    void SetDword(std::u16string_view key, std::u16string_view name, uint32_t v);
    void SetString(std::u16string_view key, std::u16string_view name, std::u16string_view text);   // cut at a NUL
    void SetBinary(std::u16string_view key, std::u16string_view name, std::span<const uint8_t> bytes);
    bool DeleteValue(std::u16string_view key, std::u16string_view name);
    // SetValue for a reader that already knows the key holds no value of this name: no search,
    // so reading a key of many values stays linear.
    void AddNewValue(std::u16string_view key, RegValue value);

    const std::vector<RegKey>& Keys() const { return keys_; }
    bool operator==(const Registry& o) const { return keys_ == o.keys_; }

private:
    RegKey* Find(std::u16string_view path);
    const RegKey* Find(std::u16string_view path) const;
    RegKey& Create(std::u16string_view path);
    void Reindex();

    std::vector<RegKey> keys_;
    std::unordered_map<std::u16string, size_t> index_;   // lower-cased path -> position
};

}  // namespace tl
