#include <gtest/gtest.h>

#include "lyrics/LyricsLookup.h"

namespace tl {
namespace {

TEST(LyricsPathForTrack, FollowsTheNamingRule) {
    const struct {
        const char16_t* track;
        bool useFolder;
        const char16_t* folder;
        const char16_t* lyrics;
    } cases[] = {
        {u"/Storage Card/Music/Song.mp3", false, u"", u"/Storage Card/Music/Song.lrc"},
        {u"/Music/a.b.mp3", false, u"", u"/Music/a.b.lrc"},
        {u"/Storage Card/Music/Song.mp3", true, u"/Lyrics/", u"/Lyrics/Song.lrc"},
        // A folder typed without its trailing "/" is joined as it stands.
        {u"/Storage Card/Music/Song.mp3", true, u"/Lyrics", u"/LyricsSong.lrc"},
        // An empty folder means beside the track.
        {u"/Music/Song.mp3", true, u"", u"/Music/Song.lrc"},
        // The folder is ignored unless it is switched on.
        {u"/Music/Song.mp3", false, u"/Lyrics/", u"/Music/Song.lrc"},
        // The last point of the whole result counts, also inside a folder name.
        {u"/My.Music/Song", false, u"", u"/My.lrc"},
        {u"/Music/Song", false, u"", u"/Music/Song.lrc"},
        {u"Song.mp3", true, u"/Lyrics/", u"/Lyrics/Song.lrc"},
        {u"/Music/a.b.mp3", true, u"/Ly.rics/", u"/Ly.rics/a.b.lrc"},
        {u"/Music/Song", true, u"/Ly.rics/", u"/Ly.lrc"},
    };
    for (const auto& c : cases) {
        LyricsOptions o;
        o.useFolder = c.useFolder;
        o.lyricsFolder = c.folder;
        EXPECT_EQ(LyricsPathForTrack(c.track, o), c.lyrics);
    }
}

TEST(LyricsPathForTrack, TheTextFallbackReplacesTheExtension) {
    EXPECT_EQ(PlainTextLyricsPath(LyricsPathForTrack(u"/Music/a.b.mp3", {})), u"/Music/a.b.txt");
}

}  // namespace
}  // namespace tl
