// Lyric lines of any UTF-16 text through the word-tag reader: the display text never holds more
// than the line, word starts lie inside it in order, a shift moves every tag and nothing else, and
// the sung extent stays inside the text. The first eight bytes pick the shift and the position.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lyrics/WordTags.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    int32_t shiftCs = 0, positionCs = 0;
    std::memcpy(&shiftCs, data, 4);
    std::memcpy(&positionCs, data + 4, 4);
    const double shift = (shiftCs % 360000) * 0.01;   // within an hour either way
    const double position = positionCs * 0.01;
    std::u16string line;
    for (size_t i = 8; i + 1 < size; i += 2) line += static_cast<char16_t>(data[i] | (data[i + 1] << 8));

    const tl::TaggedText tagged = tl::ReadWordTags(line);
    Check(tagged.text.size() <= line.size());
    Check(tl::HasWordTags(line) == !tagged.words.empty());
    for (size_t k = 0; k < tagged.words.size(); ++k) {
        Check(tagged.words[k].offset <= tagged.text.size());
        if (k > 0) Check(tagged.words[k - 1].offset <= tagged.words[k].offset);
        Check(std::isfinite(tagged.words[k].time));
    }
    double first = 0.0;
    Check(tl::FirstWordTime(line, first) == !tagged.words.empty());

    const tl::TaggedText shifted = tl::ReadWordTags(tl::ShiftWordTags(line, shift));
    Check(shifted.text == tagged.text);
    Check(shifted.words.size() == tagged.words.size());
    for (size_t k = 0; k < tagged.words.size(); ++k) {
        Check(shifted.words[k].offset == tagged.words[k].offset);
        // Written with two decimals; a time too large to write keeps its old tag.
        const double moved = tagged.words[k].time + shift;
        if (std::fabs(moved) < 1e9) Check(std::fabs(shifted.words[k].time - moved) <= 0.0051 + 1e-9 * std::fabs(moved));
    }
    Check(tl::ShiftWordTags(line, 0.0).size() <= line.size() + 24 * tagged.words.size());

    Check(tl::SungLength(tagged, position, 0.0, shift) <= tagged.text.size());
    return 0;
}
