#pragma once
// Tracks with lyrics in their tags for the embedded-lyrics tests: the untagged files that
// make-embedded-fixtures.sh made at build time, copied and tagged here with TagLib's writers.
#include <cstdint>
#include <string>
#include <vector>

namespace tl::test {

// A file make-embedded-fixtures.sh made (the test fails at once when it is missing).
std::string EmbeddedFixture(const std::string& name);
// Copies a fixture to path (making its folder) and returns path.
std::string CopyFixture(const std::string& name, const std::string& path);

struct TimedText {
    uint32_t time;  // in the frame's unit
    std::string text;  // UTF-8
};

// ID3v2 frames added to an MP3 (the tag is made when there is none).
void AddUslt(const std::string& mp3, const std::string& text, const std::string& description = "");
// format: 1 MPEG frames, 2 milliseconds; type: 0 other, 1 lyrics, 4 events...
void AddSylt(const std::string& mp3, const std::vector<TimedText>& pieces, int format = 2, int type = 1);
// A Vorbis comment field of an Ogg Vorbis or FLAC file.
void AddComment(const std::string& file, const std::string& field, const std::string& text);
// MP4's lyrics item.
void SetMp4Lyrics(const std::string& m4a, const std::string& text);

std::vector<uint8_t> ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace tl::test
