// Vorbis comments into the slots, the tag record and the stream title: one table of comment sets
// with what a user would see in the tag record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/ogg/VorbisComments.h"

namespace tl {
namespace {

// Takes the text up to the first NUL, so that checks compare contents and not array addresses.
std::u16string Field(const char16_t* f) { return std::u16string(f); }

// The table fills this by position, so the order of the members matters. An empty string or a
// track of 0 means that the set must yield nothing for that field.
struct Case {
    const char* what;
    std::vector<std::string> comments;
    std::u16string title, artist, album, genre, comment;
    int track;
};

TEST(VorbisComments, TagRecordFromCommentSets) {
    const std::string longValue(70, 'x');
    // Some literals are split because a hex escape swallows following hex digits, such as the a of
    // "after". The NUL case passes its length, 11, since the text would otherwise end at the NUL.
    // In the four-byte case F0 9F 98 contribute 0, 1F and 18; 1F shifted left by six plus 18 is
    // 07D8.
    const Case cases[] = {
        {"lower-case name", {"title=Song"}, u"Song", u"", u"", u"", u"", 0},
        {"mixed-case name", {"ArTiSt=Band"}, u"", u"Band", u"", u"", u"", 0},
        {"space before =", {"TITLE =Song", "ALBUM= Record"}, u"", u"", u" Record", u"", u"", 0},
        {"later comment wins", {"ARTIST=First", "ARTIST=Second"}, u"", u"Second", u"", u"", u"", 0},
        {"63-character cut", {"GENRE=" + longValue}, u"", u"", u"", std::u16string(63, u'x'), u"", 0},
        {"stray continuation byte", {"COMMENT=ok\x80" "after"}, u"", u"", u"", u"", u"ok", 0},
        {"track 3/12", {"TRACKNUMBER=3/12"}, u"", u"", u"", u"", u"", 3},
        {"track after spaces", {"tracknumber=  17"}, u"", u"", u"", u"", u"", 17},
        {"track starting with a letter", {"TRACKNUMBER=a3"}, u"", u"", u"", u"", u"", 0},
        {"no = and unknown names", {"TITLE", "FOO=bar", "=x", "TITLEX=y"}, u"", u"", u"", u"", u"", 0},
        {"two-byte UTF-8", {"TITLE=caf\xC3\xA9"}, u"caf\u00E9", u"", u"", u"", u"", 0},
        {"three-byte UTF-8", {"TITLE=\xE2\x82\xAC" "5"}, u"\u20AC" "5", u"", u"", u"", u"", 0},
        // Read as a three-byte sequence kept to 16 bits; the fourth byte then ends the value.
        {"four-byte UTF-8", {"TITLE=x\xF0\x9F\x98\x80y"}, u"x\u07D8", u"", u"", u"", u"", 0},
        {"sequence cut by the end", {"TITLE=ab\xC3"}, u"ab", u"", u"", u"", u"", 0},
        {"NUL ends the value", {std::string("TITLE=ab\0cd", 11)}, u"ab", u"", u"", u"", u"", 0},
        {"value may hold =", {"ALBUM=a=b"}, u"", u"", u"a=b", u"", u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The views point into the strings of the table, which outlives them.
        std::vector<std::string_view> views(c.comments.begin(), c.comments.end());
        VorbisCommentSlots slots;
        AddVorbisComments(views, slots);
        TrackTagInfo t;
        t.year = 1999;
        // Unlike the year, the track must be overwritten in every case, with 0 when the comments
        // hold no usable number.
        t.track = 42;
        FillTrackTagInfo(slots, t);
        EXPECT_EQ(Field(t.title), c.title);
        EXPECT_EQ(Field(t.artist), c.artist);
        EXPECT_EQ(Field(t.album), c.album);
        EXPECT_EQ(Field(t.genre), c.genre);
        EXPECT_EQ(Field(t.comment), c.comment);
        EXPECT_EQ(t.track, c.track);
        EXPECT_EQ(t.year, 1999);   // DATE is never used
    }
}

TEST(VorbisComments, DateIsReadButLeavesTheYear) {
    const std::vector<std::string_view> v = {"DATE=2004", "TITLE=t"};
    VorbisCommentSlots slots;
    AddVorbisComments(v, slots);
    // The date does reach its slot; it is FillTrackTagInfo that leaves it out of the record.
    EXPECT_EQ(slots.Get(VorbisCommentSlots::kDate), u"2004");
    TrackTagInfo t;
    t.year = 7;
    FillTrackTagInfo(slots, t);
    EXPECT_EQ(t.year, 7);
}

TEST(VorbisComments, ReplacesEveryFieldOfAnEarlierRecord) {
    TrackTagInfo t;
    t.title[0] = u'o';
    t.genre[0] = u'g';
    t.track = 9;
    // Slots without any comment must still clear the old texts and the track, or tags of one file
    // would show up on the next.
    FillTrackTagInfo(VorbisCommentSlots{}, t);
    EXPECT_EQ(Field(t.title), u"");
    EXPECT_EQ(Field(t.genre), u"");
    EXPECT_EQ(t.track, 0);
}

TEST(VorbisComments, HugeTrackNumberSaturates) {
    // Twenty nines exceed even 64 bits, so the limit has to be applied while the digits are read
    // or by a parser that saturates.
    const std::vector<std::string_view> v = {"TRACKNUMBER=99999999999999999999"};
    VorbisCommentSlots slots;
    AddVorbisComments(v, slots);
    TrackTagInfo t;
    FillTrackTagInfo(slots, t);
    EXPECT_EQ(t.track, INT32_MAX);
}

TEST(VorbisComments, StreamTitle) {
    const struct {
        std::vector<std::string_view> comments;
        // No value means that there is no title at all, which differs from an empty one. An artist
        // alone is not enough, while a title alone is shown without the dash.
        std::optional<std::u16string> title;
    } cases[] = {
        {{"ARTIST=Band", "TITLE=Song"}, u"Band - Song"},
        {{"TITLE=Song"}, u"Song"},
        {{"ARTIST=Band"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        VorbisCommentSlots slots;
        AddVorbisComments(c.comments, slots);
        EXPECT_EQ(OggStreamTitle(slots), c.title);
    }
}

}  // namespace
}  // namespace tl
