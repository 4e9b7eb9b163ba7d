// Lyrics files of any bytes, read as LRC or plain text in every lyrics code page (a file that starts
// with FF FE takes the Unicode path). The first input byte picks the reader and the code page.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lyrics/CueWalker.h"
#include "lyrics/LrcWriter.h"
#include "lyrics/LyricsDocument.h"
#include "lyrics/TimeTag.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const uint32_t kCodePages[] = {0, 936, 950, 1256, 932, 949, 874, 65001};
    const auto kind = (data[0] & 1) ? tl::LyricsFileKind::PlainText : tl::LyricsFileKind::Lrc;
    const uint32_t codePage = kCodePages[(data[0] >> 1) % 8];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    tl::LyricsDocument doc;
    doc.LoadFromBytes(bytes, kind, codePage);
    Check(doc.Loaded());

    const int n = doc.CueCount();
    for (int i = 0; i < n; ++i) {
        const tl::LyricCue& c = doc.Cue(i);
        Check(c.line >= 0 && static_cast<size_t>(c.line) < doc.Lines().size());
        Check(std::isfinite(c.start) && c.start < tl::kEndMarkerTime);
        if (i > 0) Check(doc.CueTime(i - 1) <= c.start);
        Check(!doc.CueLine(i).text.empty());
        Check(doc.CueLine(i).text.size() <= 2047);
        // A written tag reads back to the written value.
        if (std::fabs(c.start) < 1e9) {
            const std::u16string tag = tl::FormatTimeTag(c.start);
            const std::optional<double> back = tl::ParseTagTime(std::u16string_view(tag).substr(1, tag.size() - 2));
            Check(back && std::fabs(*back - c.start) <= 0.0051);
        }
    }

    const double probes[] = {-1.0, 0.0, 2.5, 60.0, n > 0 ? doc.CueTime(n / 2) : 1.0, 1e12};
    for (double t : probes) {
        if (const tl::LyricWindow* w = doc.FindWindow(t)) Check(w->Current().line != nullptr);
        doc.FindWindowFromCursor(t);
        doc.FindCurrentLine(t);
        doc.FindCurrentLineFromCursor(t);
    }
    doc.ShiftAll(-0.5);

    tl::CueWalker walker;
    size_t printed = walker.Advance(doc, 30000).size();
    printed += walker.Flush(doc, 600000).size();
    Check(printed <= static_cast<size_t>(n));

    const std::string written = tl::LrcFileBytes(tl::DocumentTimedLines(doc));
    tl::LyricsDocument back;
    back.LoadFromBytes(written, tl::LyricsFileKind::Lrc, 0);
    return 0;
}
