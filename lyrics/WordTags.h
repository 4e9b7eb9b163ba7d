#pragma once
// Word tags: "<mm:ss.xx>" inside a lyric line, as enhanced LRC files time each word. They stay in
// the line's text in the document (so shifts and writers keep them) and are taken out only for
// display. A "<...>" that is not such a tag is ordinary text ("<3" stays as it is).
//
// Toolkit-free value functions; no state.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

struct WordTag {
    size_t offset = 0;  // where the word starts in the display text (UTF-16 units)
    double time = 0.0;  // seconds, as written in the tag

    bool operator==(const WordTag&) const = default;
};

struct TaggedText {
    std::u16string text;           // the line without its word tags
    std::vector<WordTag> words;    // in the order of the text; empty for a line without tags

    bool operator==(const TaggedText&) const = default;
};

// Splits a line into its display text and its word tags.
TaggedText ReadWordTags(std::u16string_view line);

// True when the line holds at least one word tag.
bool HasWordTags(std::u16string_view line);

// The line with every word tag moved by seconds (written again as "<mm:ss.xx>"); the rest of the
// line is kept character for character. A line without tags comes back unchanged.
std::u16string ShiftWordTags(std::u16string_view line, double seconds);

// The time of the first word tag; false when the line has none.
bool FirstWordTime(std::u16string_view line, double& time);

// How many characters of the display text are sung at position t (seconds) when the tags are read
// with `shift` added to them: up to the end of the furthest word whose time has come. Text in
// front of the first tag counts as sung from lineStart on. A text without tags gives 0.
size_t SungLength(const TaggedText& tagged, double t, double lineStart, double shift = 0.0);

}  // namespace tl
