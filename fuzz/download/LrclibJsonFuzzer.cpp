// LRCLIB answers of any bytes, read as a search list and as one record; every record read makes
// a well-formed UTF-16 lyrics file or none.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lyrics/download/LrclibService.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckRecord(const tl::LyricsMatch& m) {
    Check(m.fromLrclib);
    Check(m.durationSeconds >= 0);
    const auto file = tl::LrclibFile(m);
    Check(file.has_value() == tl::HasLyrics(m));
    if (!file) return;
    Check(file->bytes.size() >= 4 && file->bytes.size() % 2 == 0);
    Check(file->bytes[0] == '\xFF' && file->bytes[1] == '\xFE');
    if (file->synced) Check(m.syncedLyrics.has_value());
    // Ends in a line feed, and holds no carriage return.
    Check(file->bytes[file->bytes.size() - 2] == '\n' && file->bytes.back() == '\0');
    for (size_t i = 2; i + 1 < file->bytes.size(); i += 2) Check(!(file->bytes[i] == '\r' && file->bytes[i + 1] == 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    if (const auto list = tl::ParseLrclibList(json))
        for (const tl::LyricsMatch& m : *list) CheckRecord(m);
    if (const auto record = tl::ParseLrclibRecord(json)) CheckRecord(*record);
    return 0;
}
