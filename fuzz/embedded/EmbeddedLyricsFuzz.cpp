// What a track's tags may hold, turned into lines and cues: lyrics texts (LRC-shaped or plain) and
// lists of timed pieces, then adopted by a document, queried, walked and written as LRC.
//
// Input: UTF-16LE units cut into records at U+FFFF. A record that starts with U+FFFE is a text; an
// empty record starts a new list of timed pieces; any other record is a piece of the current list,
// its first two units its time in milliseconds (a signed 32-bit number; 0x80000000 is no time).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "lyrics/CueWalker.h"
#include "lyrics/LrcWriter.h"
#include "lyrics/LyricsDocument.h"
#include "lyrics/LyricsLines.h"
#include "lyrics/embedded/EmbeddedLyricsText.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckContent(const tl::LyricsContent& c) {
    for (size_t i = 0; i < c.cues.size(); ++i) {
        const tl::LyricCue& cue = c.cues[i];
        Check(cue.line >= 0 && static_cast<size_t>(cue.line) < c.lines.size());
        Check(std::isfinite(cue.start) && cue.start < tl::kEndMarkerTime);
        if (i > 0) Check(c.cues[i - 1].start <= cue.start);
        const tl::LyricLine& line = c.lines[static_cast<size_t>(cue.line)];
        Check(!line.text.empty());
        Check(line.text.size() <= tl::LyricsLineReader::kMaxLineUnits);
    }
}

tl::EmbeddedLyrics Records(const uint8_t* data, size_t size) {
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    tl::EmbeddedLyrics found;
    size_t list = SIZE_MAX;
    size_t begin = 0;
    while (begin <= units.size()) {
        size_t end = units.find(u'\uFFFF', begin);
        if (end == std::u16string::npos) end = units.size();
        const std::u16string_view r = std::u16string_view(units).substr(begin, end - begin);
        begin = end + 1;
        if (r.empty()) {
            list = SIZE_MAX;
        } else if (r[0] == u'\uFFFE') {
            found.texts.emplace_back(r.substr(1));
        } else {
            if (list == SIZE_MAX) {
                found.synced.emplace_back();
                list = found.synced.size() - 1;
            }
            double start = std::numeric_limits<double>::quiet_NaN();
            if (r.size() >= 2) {
                const auto ms = static_cast<int32_t>(static_cast<uint32_t>(r[0]) | (static_cast<uint32_t>(r[1]) << 16));
                if (ms != std::numeric_limits<int32_t>::min()) start = ms * 0.001;
            }
            found.synced[list].push_back({start, std::u16string(r.substr(r.size() >= 2 ? 2 : r.size()))});
        }
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const tl::EmbeddedLyrics found = Records(data, size);
    for (const auto& text : found.texts) {
        const tl::LyricsContent c = tl::LyricsTextToContent(text);
        CheckContent(c);
        // LRC-shaped text is read as LRC: every cue it makes comes from a time tag.
        if (!tl::LooksLikeLrc(text)) Check(c.cues.size() == c.lines.size());
    }
    for (const auto& list : found.synced) {
        const tl::LyricsContent c = tl::SyncedPiecesToContent(list);
        CheckContent(c);
        Check(c.cues.size() <= list.size() && c.cues.size() == c.lines.size());
    }

    std::optional<tl::LyricsContent> chosen = tl::ChooseEmbeddedLyrics(found);
    if (!chosen) return 0;
    CheckContent(*chosen);
    Check(!chosen->cues.empty());
    tl::LyricsDocument doc;
    doc.LoadFromContent(std::move(*chosen));
    Check(doc.Loaded() && doc.CueCount() > 0);
    const double probes[] = {-1.0, 0.0, 2.5, 60.0, doc.CueTime(doc.CueCount() / 2), 1e12};
    for (double t : probes) {
        if (const tl::LyricWindow* w = doc.FindWindow(t)) Check(w->Current().line != nullptr);
        doc.FindWindowFromCursor(t);
    }
    doc.ShiftAll(0.5);
    tl::CueWalker walker;
    size_t printed = walker.Advance(doc, 30000).size();
    printed += walker.Flush(doc, 600000).size();
    Check(printed <= static_cast<size_t>(doc.CueCount()));
    tl::LyricsDocument back;
    back.LoadFromBytes(tl::LrcFileBytes(tl::DocumentTimedLines(doc)), tl::LyricsFileKind::Lrc, 0);
    return 0;
}
