#include "lyrics/LyricsLookup.h"

#include "platform/Paths.h"

namespace tl {

std::u16string LyricsPathForTrack(const std::u16string& trackPath, const LyricsOptions& options) {
    std::u16string result;
    if (options.useFolder && !options.lyricsFolder.empty()) {
        result = options.lyricsFolder + FileNameOf(trackPath);
    } else {
        result = trackPath;
    }
    // The last point of the whole result, so a track without an extension may lose part of a
    // folder name ("/My.Music/Song" gives "/My.lrc"): the rule the lyrics files were named by.
    if (const size_t dot = result.rfind(u'.'); dot != std::u16string::npos) result.resize(dot);
    return result + u".lrc";
}

std::u16string PlainTextLyricsPath(const std::u16string& lyricsPath) {
    if (lyricsPath.size() < 3) return lyricsPath + u"txt";
    return lyricsPath.substr(0, lyricsPath.size() - 3) + u"txt";
}

}  // namespace tl
