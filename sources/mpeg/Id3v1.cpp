/*
 * Reads the fixed 128-byte tag at the end of a file into a TrackTagInfo and turns genre numbers
 * into names. The path overload of ReadId3v1 opens its own reader and passes it to the reader
 * overload, which fetches the last 128 bytes for ParseId3v1 to check and cut up at fixed offsets.
 * The functions share nothing but the constant genre table, so calls do not depend on one another.
 */
#include "sources/mpeg/Id3v1.h"

#include <algorithm>
#include <cstring>

#include "platform/Text.h"

namespace tl {
namespace {

// Names 80 onwards are the widely published extensions. The spellings are the early ones
// ("Psychadelic", "Acapella", "Jpop"); 133 uses the later, inoffensive name.
constexpr std::u16string_view kGenres[kGenreCount] = {
    u"Blues", u"Classic Rock", u"Country", u"Dance", u"Disco", u"Funk", u"Grunge", u"Hip-Hop",
    u"Jazz", u"Metal", u"New Age", u"Oldies", u"Other", u"Pop", u"R&B", u"Rap",
    u"Reggae", u"Rock", u"Techno", u"Industrial", u"Alternative", u"Ska", u"Death Metal", u"Pranks",
    u"Soundtrack", u"Euro-Techno", u"Ambient", u"Trip-Hop", u"Vocal", u"Jazz+Funk", u"Fusion", u"Trance",
    u"Classical", u"Instrumental", u"Acid", u"House", u"Game", u"Sound Clip", u"Gospel", u"Noise",
    u"AlternRock", u"Bass", u"Soul", u"Punk", u"Space", u"Meditative", u"Instrumental Pop",
    u"Instrumental Rock", u"Ethnic", u"Gothic", u"Darkwave", u"Techno-Industrial", u"Electronic",
    u"Pop-Folk", u"Eurodance", u"Dream", u"Southern Rock", u"Comedy", u"Cult", u"Gangsta", u"Top 40",
    u"Christian Rap", u"Pop/Funk", u"Jungle", u"Native American", u"Cabaret", u"New Wave",
    u"Psychadelic", u"Rave", u"Showtunes", u"Trailer", u"Lo-Fi", u"Tribal", u"Acid Punk", u"Acid Jazz",
    u"Polka", u"Retro", u"Musical", u"Rock & Roll", u"Hard Rock",
    // 80
    u"Folk", u"Folk-Rock", u"National Folk", u"Swing", u"Fast Fusion", u"Bebob", u"Latin", u"Revival",
    u"Celtic", u"Bluegrass", u"Avantgarde", u"Gothic Rock", u"Progressive Rock", u"Psychedelic Rock",
    u"Symphonic Rock", u"Slow Rock", u"Big Band", u"Chorus", u"Easy Listening", u"Acoustic", u"Humour",
    u"Speech", u"Chanson", u"Opera", u"Chamber Music", u"Sonata", u"Symphony", u"Booty Bass", u"Primus",
    u"Porn Groove", u"Satire", u"Slow Jam", u"Club", u"Tango", u"Samba", u"Folklore", u"Ballad",
    u"Power Ballad", u"Rhythmic Soul", u"Freestyle", u"Duet", u"Punk Rock", u"Drum Solo", u"Acapella",
    u"Euro-House", u"Dance Hall", u"Goa", u"Drum & Bass", u"Club-House", u"Hardcore", u"Terror",
    u"Indie", u"BritPop", u"Afro-Punk", u"Polsk Punk", u"Beat", u"Christian Gangsta Rap",
    u"Heavy Metal", u"Black Metal", u"Crossover", u"Contemporary Christian", u"Christian Rock",
    u"Merengue", u"Salsa", u"Thrash Metal", u"Anime", u"Jpop", u"Synthpop",
};
// A genre number is a plain index, so a dropped name would shift the ones after it. Too few names
// would leave the last entry empty and fail here.
static_assert(kGenres[80] == u"Folk" && kGenres[kGenreCount - 1] == u"Synthpop", "genre table order");

// One text field: up to 30 bytes, trailing spaces removed from its last byte backwards, converted
// from the system code page into a 255-character slot, at most 30 characters plus terminator.
void CopyField(const uint8_t* field, size_t size, char16_t* dst) {
    // One byte more than the longest field and zeroed, so a field that fills all 30 bytes still
    // ends in a NUL. The size must not exceed 30.
    char buf[31] = {};
    std::memcpy(buf, field, size);
    // Trimming starts at the field's last byte: "Abc" padded with spaces becomes "Abc", but in
    // "Abc " padded with NULs the last byte is no space, so the blank stays.
    for (int i = static_cast<int>(size) - 1; i >= 0 && buf[i] == ' '; --i) buf[i] = 0;
    std::u16string text = SystemToUtf16(std::string_view(buf, strnlen(buf, sizeof buf)));
    if (text.size() > 30) text.resize(30);
    // Clearing the whole slot supplies the terminator and wipes text left from an earlier tag.
    std::fill(dst, dst + kTagChars, u'\0');
    std::copy(text.begin(), text.end(), dst);
}

// The year as a C library would read a NUL-terminated decimal: white space and a sign first, the
// first other non-digit ends it.
int32_t ParseYear(const uint8_t* p) {
    // White space, sign and digits share one index bounded by 4, so the field is not overrun and
    // the value stays within 9999. " 199" gives 199, "19x5" gives 19, "-199" gives -199 and four
    // NULs give 0.
    size_t i = 0;
    while (i < 4 && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < 4 && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    int32_t value = 0;
    while (i < 4 && p[i] >= '0' && p[i] <= '9') value = value * 10 + (p[i++] - '0');
    return negative ? -value : value;
}

}  // namespace

std::u16string_view GenreNameView(int number) {
    if (number < 0 || number >= kGenreCount) return {};
    return kGenres[number];
}

void GenreName(int number, char16_t* text) {
    // The tag's genre byte can be as high as 255, so the range is checked before the table is
    // indexed.
    if (number < 0 || number >= kGenreCount || text == nullptr) return;
    std::u16string_view name = kGenres[number];
    std::copy(name.begin(), name.end(), text);
    text[name.size()] = u'\0';
}

bool ParseId3v1(std::span<const uint8_t, kId3v1Size> tag, TrackTagInfo& out) {
    const uint8_t* t = tag.data();
    // Nothing is written to the record before the mark matches, so a false result leaves it as it
    // was.
    if (t[0] != 'T' || t[1] != 'A' || t[2] != 'G') return false;
    out.track = 0;
    out.year = ParseYear(t + 93);
    CopyField(t + 3, 30, out.title);
    CopyField(t + 33, 30, out.artist);
    CopyField(t + 63, 30, out.album);
    // The comment starts at 97, so 125 is its 29th byte. A zero there means the next byte holds
    // the track number and the comment has only 28 bytes; otherwise both bytes are text and the
    // track stays 0.
    if (t[125] == 0) {
        out.track = t[126];
        CopyField(t + 97, 28, out.comment);
    } else {
        CopyField(t + 97, 30, out.comment);
    }
    // GenreName leaves its target alone for numbers outside the table, so without this a genre
    // byte of 255 would keep the previous name.
    std::fill(std::begin(out.genre), std::end(out.genre), u'\0');
    GenreName(t[127], out.genre);
    return true;
}

bool ReadId3v1(FileReader& reader, TrackTagInfo& out) {
    const int64_t size = reader.Size();
    if (size < kId3v1Size) return false;
    if (reader.Seek(size - kId3v1Size, FileReader::kBegin) == FileReader::kSeekFailed) return false;
    uint8_t buf[kId3v1Size];
    uint32_t got = 0;
    // A short read is a failure, since the rest of buf would be uninitialised.
    if (!reader.Read(buf, sizeof buf, got) || got != sizeof buf) return false;
    return ParseId3v1(std::span<const uint8_t, kId3v1Size>(buf), out);
}

bool ReadId3v1(const std::u16string& path, TrackTagInfo& out) {
    FileReader reader;
    return reader.Open(path) && ReadId3v1(reader, out);
}

}  // namespace tl
