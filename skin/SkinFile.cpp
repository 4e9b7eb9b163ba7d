/*
 * Turns the bytes of a skin file into a map of keys and raw values, and those values into text,
 * numbers, flags, colours and picture paths. Parse walks the bytes with NextPiece and a small
 * state machine; decoding and trimming wait until Value is called. Read adds the folder, which
 * PicturePath puts before a picture's name. Malformed values raise no error: they end as a
 * fallback, a zero or a clamped number.
 */
#include "skin/SkinFile.h"

#include <climits>

#include "platform/AtomicFile.h"
#include "platform/Text.h"

namespace tl {

namespace {

// fgets(buffer, 260): at most 259 bytes, ending after a line feed when one comes first.
constexpr size_t kPieceBytes = 259;

// Needs pos < bytes.size(); it then moves pos by at least one byte, which is what ends the loop in
// Parse. A 600-byte line without a line feed comes out as pieces of 259, 259 and 82 bytes.
std::string_view NextPiece(std::string_view bytes, size_t& pos) {
    size_t end = std::min(bytes.size(), pos + kPieceBytes);
    // Cutting the view at `end` limits the search to one piece; otherwise a file without line
    // feeds would be scanned to its end for each piece.
    size_t nl = bytes.substr(0, end).find('\n', pos);
    if (nl != std::string_view::npos) end = nl + 1;
    std::string_view piece = bytes.substr(pos, end - pos);
    // Moved past the full piece before the NUL cut, so the hidden bytes are skipped instead of
    // being read as another line.
    pos = end;
    // What follows a NUL is invisible to the C string functions the reader uses.
    size_t nul = piece.find('\0');
    return nul == std::string_view::npos ? piece : piece.substr(0, nul);
}

bool IsCSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Digits after optional white space and sign; `digit` sees each one in turn.
template <typename F>
bool ScanNumber(std::u16string_view v, F digit) {
    size_t i = 0;
    while (i < v.size() && IsCSpace(v[i])) ++i;
    bool negative = false;
    // One sign at most, with digits directly after it: "- 5" and "+-5" yield no digits and so
    // count as 0.
    if (i < v.size() && (v[i] == u'+' || v[i] == u'-')) negative = v[i++] == u'-';
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i) digit(v[i] - u'0');
    return negative;
}

// Low 8 bits of the number as written: only the remainder by 256 is ever kept, so any length of
// digits is fine.
uint8_t LowByte(std::u16string_view v) {
    unsigned n = 0;
    bool negative = ScanNumber(v, [&](int d) { n = (n * 10 + static_cast<unsigned>(d)) & 0xFFu; });
    // The outer mask matters for "-0" and "-256", where 0x100 - 0 would not fit a byte; it brings
    // them back to 0.
    return static_cast<uint8_t>(negative ? (0x100u - n) & 0xFFu : n);
}

}  // namespace

SkinFile SkinFile::Parse(std::string_view bytes) {
    SkinFile file;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // Other sections leave the state at Before, so the wanted one is found wherever it stands in
    // the file.
    enum { Before, Inside, Done } state = Before;
    size_t pos = 0;
    while (pos < bytes.size() && state != Done) {
        std::string_view line = NextPiece(bytes, pos);
        if (!line.empty() && line[0] == '[') {
            if (state == Inside) {
                state = Done;
                break;
            }
            size_t close = line.find(']', 1);
            if (close != std::string_view::npos && line.substr(1, close - 1) == kSkinSection) state = Inside;
            continue;
        }
        if (state != Inside || line.empty() || line[0] == ';') continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        // try_emplace leaves an existing entry untouched, which makes the first occurrence win.
        // Key and value are copied, so the map does not depend on the caller's bytes.
        file.values_.try_emplace(std::string(line.substr(0, eq)), line.substr(eq + 1));
    }
    return file;
}

SkinFile SkinFile::Read(const std::u16string& path) {
    SkinFile file;
    std::string bytes;
    if (!path.empty() && ReadWholeFile(path, bytes, kMaxSkinFileBytes)) file = Parse(bytes);
    // Set after the assignment from Parse, which replaces the whole object and would wipe the
    // folder.
    file.folder_ = SkinFolder(path);
    return file;
}

std::u16string SkinFile::Value(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    std::u16string v = SystemToUtf16(it->second);
    if (!v.empty() && v.back() == u'\n') v.pop_back();
    if (!v.empty() && v.back() == u'\r') v.pop_back();
    while (!v.empty() && v.back() == u' ') v.pop_back();
    return v;
}

std::u16string SkinFile::PicturePath(std::string_view key) const {
    std::u16string name = Value(key);
    // Without this test an absent key would return the bare folder as if it were a picture.
    if (name.empty()) return {};
    return folder_ + name;
}

std::u16string SkinFolder(std::u16string_view path) {
    size_t slash = path.rfind(u'/');
    if (slash == std::u16string_view::npos) return {};
    return std::u16string(path.substr(0, slash + 1));
}

int SkinNumber(std::u16string_view value) {
    long long n = 0;
    bool negative = ScanNumber(value, [&](int d) {
        // Stops growing once past INT_MAX + 1, so n stays below about 2.2e10 however many digits
        // follow. Letting 2147483648 through keeps "-2147483648" exact.
        if (n <= static_cast<long long>(INT_MAX) + 1) n = n * 10 + d;
    });
    if (negative) n = -n;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

int SkinVersion(const SkinFile& file) {
    std::u16string v = file.Value("Version");
    return v.empty() ? 2 : SkinNumber(v);
}

bool SkinFlag(std::u16string_view value, bool fallback) {
    // Text without digits counts as 0, so "off" switches a flag off instead of keeping the
    // fallback.
    return value.empty() ? fallback : SkinNumber(value) != 0;
}

SkinRgb SkinColorValue(std::u16string_view value, SkinRgb fallback) {
    size_t first = value.find(u',');
    if (first == std::u16string_view::npos) return fallback;
    size_t second = value.find(u',', first + 1);
    if (second == std::u16string_view::npos) return fallback;
    // Scanning stops at the first non-digit, so each part may run on to the end of the value. An
    // empty part gives 0: "1,,3" becomes (1, 0, 3).
    return {LowByte(value), LowByte(value.substr(first + 1)), LowByte(value.substr(second + 1))};
}

}  // namespace tl
