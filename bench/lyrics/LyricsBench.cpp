// Loading lyrics and asking for the window, as the lyrics view does several times a second.
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "lyrics/LyricsDocument.h"
#include "platform/Text.h"

namespace {

constexpr int kLines = 5000;
constexpr int kQueries = 10000;

// A song-like LRC: information tags, then kLines timed lines (some with two tags and a comparison
// text), written in file order with a few lines out of order.
std::u16string MakeLrc(int lines) {
    std::u16string s = u"[ti:Bench]\n[ar:Nobody]\n[offset:100]\n";
    for (int i = 0; i < lines; ++i) {
        const int cs = (i % 7 == 3 ? i + 2 : i) * 150 + 50;  // hundredths of a second
        char tag[32];
        snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", cs / 6000, cs / 100 % 60, cs % 100);
        s += tl::Utf8ToUtf16(tag);
        if (i % 10 == 0) s += u"[99:00.00]";
        s += u"\u4E2D\u6587 line " + tl::Utf8ToUtf16(std::to_string(i)) + u" la la la";
        if (i % 3 == 0) s += u"`comparison text";
        s += u"\r\n";
    }
    return s;
}

std::string Utf16LeWithMark(const std::u16string& t) {
    std::string b("\xFF\xFE", 2);
    for (char16_t c : t) {
        b += static_cast<char>(c & 0xFF);
        b += static_cast<char>(c >> 8);
    }
    return b;
}

struct Files {
    std::string dir;
    Files() {
        char tmpl[] = "/tmp/tl-lyrics-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        const std::u16string lrc = MakeLrc(kLines);
        std::ofstream(dir + "/utf16.lrc", std::ios::binary) << Utf16LeWithMark(lrc);
        std::ofstream(dir + "/utf8.lrc", std::ios::binary) << tl::Utf16ToUtf8(lrc);
        std::ofstream(dir + "/gbk.lrc", std::ios::binary) << *tl::EncodeCharset(lrc, "CP936");
    }
    ~Files() { (void)std::system(("rm -rf '" + dir + "'").c_str()); }
};

Files& TheFiles() {
    static Files f;
    return f;
}

void LoadFile(benchmark::State& state, const char* name, uint32_t codePage) {
    const std::u16string track = tl::PathFromNative(TheFiles().dir + "/" + name + ".mp3");
    tl::LyricsOptions options;
    options.codePage = codePage;
    tl::LyricsDocument doc;
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc.LoadForTrack(track, options));
    }
    state.counters["cues"] = doc.CueCount();
}

void BM_Load5000LinesUtf16(benchmark::State& s) { LoadFile(s, "utf16", 0); }
void BM_Load5000LinesUtf8(benchmark::State& s) { LoadFile(s, "utf8", 0); }
void BM_Load5000LinesGbk(benchmark::State& s) { LoadFile(s, "gbk", 936); }
BENCHMARK(BM_Load5000LinesUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load5000LinesUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load5000LinesGbk)->Unit(benchmark::kMillisecond);

// 10,000 window queries over the whole song: full scans at scattered times, then the view's
// 333 ms steps through the cursor scan.
void BM_10000WindowQueries(benchmark::State& state) {
    tl::LyricsDocument doc;
    doc.LoadFromBytes(Utf16LeWithMark(MakeLrc(kLines)), tl::LyricsFileKind::Lrc, 0);
    const double last = doc.CueTime(doc.CueCount() - 1);
    const bool cursor = state.range(0) != 0;
    for (auto _ : state) {
        int shown = 0;
        for (int q = 0; q < kQueries; ++q) {
            const double t = cursor ? q * 0.333 : (q * 7919 % kQueries) * (last / kQueries);
            shown += (cursor ? doc.FindWindowFromCursor(t) : doc.FindWindow(t)) != nullptr;
        }
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_10000WindowQueries)->Arg(0)->Arg(1)->ArgName("cursor")->Unit(benchmark::kMicrosecond);

// Lines in reverse time order: the sort must stay n log n.
void BM_LoadReverseOrder(benchmark::State& state) {
    std::string file;
    for (int64_t i = state.range(0) - 1; i >= 0; --i) file += "[" + std::to_string(i) + ":00]L\n";
    tl::LyricsDocument doc;
    for (auto _ : state) doc.LoadFromBytes(file, tl::LyricsFileKind::Lrc, 0);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadReverseOrder)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
