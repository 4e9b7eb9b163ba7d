// The skin file reader on any bytes: it must not crash, every value it gives obeys the reading
// rules, and the colour and number readers take whatever a value holds.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "skin/SkinFile.h"

namespace {

constexpr std::string_view kKeys[] = {
    "Version", "Background", "Background240x320", "Number", "Status", "PlayOption", "Button",
    "ButtonNormal", "ButtonPush", "VolumeSlider", "VolumeTrack", "Disp", "Playlist", "DispColor",
    "InfoColor", "TitleColor", "SeekColor", "PeekColorL", "PeekColorR", "PlaylistBackColor",
    "PlaylistTextColor", "LyricsHighLightColor"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const tl::SkinFile file = tl::SkinFile::Parse(bytes);
    // No more keys than lines could hold.
    if (file.KeyCount() > size / 2 + 1) std::abort();
    for (std::string_view key : kKeys) {
        const std::u16string v = file.Value(key);
        if (v.find(u'\n') != std::u16string::npos) std::abort();
        if (!v.empty() && v.back() == u' ') std::abort();
        // A value comes from one piece of at most 259 bytes, each byte at most one character.
        if (v.size() > 259) std::abort();
        (void)tl::SkinColorValue(v, tl::SkinRgb{169, 223, 4});
        (void)tl::SkinFlag(v, true);
        (void)tl::SkinNumber(v);
        if (!file.Has(key) && !v.empty()) std::abort();
    }
    (void)tl::SkinVersion(file);
    // The same bytes as a value and as a path.
    std::u16string wide(bytes.begin(), bytes.end());
    const tl::SkinRgb c = tl::SkinColorValue(wide, tl::SkinRgb{1, 2, 3});
    (void)c;
    const std::u16string folder = tl::SkinFolder(wide);
    if (folder.size() > wide.size() || (!folder.empty() && folder.back() != u'/')) std::abort();
    return 0;
}
