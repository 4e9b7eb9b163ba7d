// MPEG decoding speed. In one run:
//  1. a 5-minute 128 kbit/s MP3 rendered through the whole engine into the fast WavFile device,
//     with the equaliser off and on (effects and level metering off), against a bare libmad loop
//     over the same file (whole file in memory, mad_frame_decode, mad_synth_frame, 16-bit
//     conversion, the samples written to a file); goals: ratio <= 1.05 with the equaliser off,
//     <= 1.25 with it on;
//  2. the open time of a 1-hour VBR file with and without scanCompletely;
//  3. the first seek into a 1-hour file (VBR and CBR), which walks every frame header to build the
//     table of frame offsets, against a later seek that only looks the table up.
// Each figure is the best of several runs. Times are process CPU time (every thread of the engine
// counts): on a shared machine wall time mostly measures the neighbours, and the engine raises its
// decode thread's priority where it may, which a bare loop does not. Wall times are printed too. The test files are made with
// sox and lame into a cache folder (TUNELUME_BENCH_DIR, default /tmp/tunelume-bench-mpeg).
#include <mad.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/DecodeRace.h"

using Clock = std::chrono::steady_clock;
using tl::bench::Cost;
namespace fs = std::filesystem;

namespace {

bool Run(const std::string& cmd) {
    if (std::system(cmd.c_str()) == 0) return true;
    std::fprintf(stderr, "failed: %s\n", cmd.c_str());
    return false;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Music-like material: a chord over pink noise.
bool MakeMp3(const std::string& path, int seconds, const std::string& lameArgs) {
    if (fs::exists(path)) return true;
    const std::string tmp = path + ".src.wav";
    const std::string s = std::to_string(seconds);
    return Run("sox -n -r 44100 -b 16 -c 2 '" + tmp + "' synth " + s + " sine 220 sine 330 sine 440 sine 1100 pinknoise " +
               "remix 1v0.2,3v0.2,5v0.15 2v0.2,4v0.2,5v0.15 2>/dev/null") &&
           Run("lame --quiet " + lameArgs + " '" + tmp + "' '" + path + "'") && fs::remove(tmp);
}

// A 1-hour VBR file: one minute encoded with a Xing frame, its audio frames repeated 60 times and
// the Xing frame count patched to match.
bool MakeHourVbr(const std::string& path) {
    if (fs::exists(path)) return true;
    const std::string minute = path + ".minute.mp3";
    if (!MakeMp3(minute, 60, "-V 4")) return false;
    std::vector<uint8_t> m = ReadAll(minute);
    fs::remove(minute);
    // The Xing frame is the first frame: 417 or 418 bytes at 44100 Hz and 128 kbit/s.
    const auto tag = std::search(m.begin(), m.begin() + 64, "Xing", "Xing" + 4);
    if (tag == m.begin() + 64 || m[0] != 0xFF) return false;
    const size_t first = (m[2] & 0x02) ? 418 : 417;
    const size_t at = static_cast<size_t>(tag - m.begin()) + 8;
    const uint32_t frames = ((uint32_t{m[at]} << 24) | (m[at + 1] << 16) | (m[at + 2] << 8) | m[at + 3]) * 60;
    m[at] = uint8_t(frames >> 24), m[at + 1] = uint8_t(frames >> 16), m[at + 2] = uint8_t(frames >> 8), m[at + 3] = uint8_t(frames);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(m.data()), static_cast<std::streamsize>(first));
    for (int i = 0; i < 60; ++i)
        out.write(reinterpret_cast<const char*>(m.data() + first), static_cast<std::streamsize>(m.size() - first));
    return bool(out);
}

inline int16_t To16(mad_fixed_t s) {
    int64_t v = int64_t{s} + 4096;
    v = std::clamp<int64_t>(v, -0x10000000, 0x0FFFFFFF);
    return static_cast<int16_t>(v >> 13);
}

// The bare loop: what decoding costs without the player around it.
Cost BareLibmad(const std::string& path, const std::string& out, uint64_t& samples) {
    const tl::bench::Stopwatch watch;
    std::FILE* wav = std::fopen(out.c_str(), "wb");
    if (!wav) return {};
    // Large writes, as the WavFile device makes them: the loop should not pay for page-sized ones.
    std::vector<char> ioBuffer(256 * 1024);
    std::setvbuf(wav, ioBuffer.data(), _IOFBF, ioBuffer.size());
    std::vector<uint8_t> file = ReadAll(path);
    file.insert(file.end(), MAD_BUFFER_GUARD, 0);
    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
    mad_stream_init(&stream);
    mad_frame_init(&frame);
    mad_synth_init(&synth);
    mad_stream_buffer(&stream, file.data(), file.size());
    std::vector<int16_t> pcm(1152 * 2);
    uint64_t checksum = 0;
    samples = 0;
    for (;;) {
        if (mad_frame_decode(&frame, &stream) != 0) {
            if (MAD_RECOVERABLE(stream.error)) continue;
            break;
        }
        mad_synth_frame(&synth, &frame);
        const mad_pcm& p = synth.pcm;
        for (int i = 0; i < p.length; ++i)
            for (int c = 0; c < p.channels; ++c) pcm[size_t(i) * p.channels + c] = To16(p.samples[c][i]);
        checksum += static_cast<uint16_t>(pcm[0]);
        samples += p.length;
        std::fwrite(pcm.data(), sizeof(int16_t) * p.channels, p.length, wav);
    }
    mad_synth_finish(&synth);
    mad_frame_finish(&frame);
    mad_stream_finish(&stream);
    const bool written = std::fclose(wav) == 0;
    const Cost cost = watch.Elapsed();
    if (!written) return {};
    if (checksum == 1) std::printf(" ");   // keeps the conversion from being optimised away
    return cost;
}

Cost EngineRender(const std::string& path, const std::string& out, bool equalizer) {
    tl::EqualizerSettings eq;
    if (equalizer) {
        eq.enabled = 1;
        eq.preamp = 35;
        const int32_t bands[10] = {20, 24, 28, 31, 33, 35, 33, 30, 26, 22};
        std::copy(std::begin(bands), std::end(bands), eq.bands);
    }
    return tl::bench::RenderToWav(tl::BuiltInFormats(), path, out, std::chrono::seconds(120),
                                  [&eq](tl::PlayerEngine& engine) {
                                      engine.SetEqualizer(eq);
                                      return true;
                                  });
}

double OpenTime(const std::string& path, bool scan, int64_t& durationMs) {
    tl::PlayerEngine engine(tl::BuiltInFormats(), [] { return std::unique_ptr<tl::AudioDevice>(); });
    tl::OutputOptions o;
    engine.GetOutputOptions(o);
    o.scanCompletely = scan ? 1 : 0;
    engine.SetOutputOptions(o);
    const auto t0 = Clock::now();
    if (!engine.OpenFile(tl::PathFromNative(path))) return -1;
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    durationMs = engine.GetDuration();
    return s;
}

// A 1-hour CBR file: one minute's frames (after its Info frame) repeated 60 times.
bool MakeHourCbr(const std::string& path) {
    if (fs::exists(path)) return true;
    const std::string minute = path + ".minute.mp3";
    if (!MakeMp3(minute, 60, "-b 128")) return false;
    std::vector<uint8_t> m = ReadAll(minute);
    fs::remove(minute);
    if (m.size() < 418 || m[0] != 0xFF) return false;
    const size_t first = (m[2] & 0x02) ? 418 : 417;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(m.data()), static_cast<std::streamsize>(first));
    for (int i = 0; i < 60; ++i)
        out.write(reinterpret_cast<const char*>(m.data() + first), static_cast<std::streamsize>(m.size() - first));
    return bool(out);
}

struct SeekCost {
    double open = -1, first = -1, later = -1;
};

// Open, then two seeks: the first builds the frame table, the second only looks it up.
SeekCost SeekTimes(const std::string& path) {
    tl::PlayerEngine engine(tl::BuiltInFormats(), [] { return std::unique_ptr<tl::AudioDevice>(); });
    SeekCost c;
    auto t0 = Clock::now();
    if (!engine.OpenFile(tl::PathFromNative(path))) return c;
    auto t1 = Clock::now();
    const bool a = engine.Seek(30 * 60 * 1000);
    auto t2 = Clock::now();
    const bool b = engine.Seek(45 * 60 * 1000);
    auto t3 = Clock::now();
    if (!a || !b) return c;
    c.open = std::chrono::duration<double>(t1 - t0).count();
    c.first = std::chrono::duration<double>(t2 - t1).count();
    c.later = std::chrono::duration<double>(t3 - t2).count();
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string dir = tl::bench::BenchDir("/tmp/tunelume-bench-mpeg");
    const std::string five = dir + "/five-minutes-128k.mp3";
    const std::string hour = dir + "/one-hour-vbr.mp3";
    if (!MakeMp3(five, 300, "-b 128") || !MakeHourVbr(hour)) return 1;
    const std::string out = dir + "/render.wav";

    Cost bare{1e9, 1e9}, off{1e9, 1e9}, on{1e9, 1e9};
    uint64_t samples = 0;
    uint64_t rendered = 0;
    // The WavFile device keeps one file per path for the whole process: a new path per render.
    int renders = 0;
    auto render = [&](bool eq) {
        const std::string path = out + "." + std::to_string(++renders) + ".wav";
        const Cost c = EngineRender(five, path, eq);
        rendered = fs::exists(path) ? (fs::file_size(path) - 44) / 4 : 0;
        fs::remove(path);
        return c;
    };
    for (int r = 0; r < rounds; ++r) {
        const std::string bareOut = out + ".bare.raw";
        const Cost b0 = BareLibmad(five, bareOut, samples);
        if (b0.cpu < 0) {
            std::fprintf(stderr, "cannot write %s\n", bareOut.c_str());
            return 1;
        }
        tl::bench::KeepLowest(bare, b0);
        fs::remove(bareOut);
        const Cost a = render(false);
        const Cost b = render(true);
        if (a.cpu < 0 || b.cpu < 0 || rendered != samples) {
            std::fprintf(stderr, "engine render failed (%llu of %llu samples)\n", (unsigned long long)rendered,
                         (unsigned long long)samples);
            return 1;
        }
        tl::bench::KeepLowest(off, a);
        tl::bench::KeepLowest(on, b);
    }
    std::printf("5-minute 128 kbit/s MP3 (%llu samples per channel), best of %d runs, CPU (wall)\n",
                (unsigned long long)samples, rounds);
    std::printf("  bare libmad loop, writing the samples: %.3f s (%.3f s)\n", bare.cpu, bare.wall);
    std::printf("  engine, equaliser off:  %.3f s (%.3f s)  ratio %.3f (goal <= 1.05)\n", off.cpu, off.wall, off.cpu / bare.cpu);
    std::printf("  engine, equaliser on:   %.3f s (%.3f s)  ratio %.3f (goal <= 1.25)\n", on.cpu, on.wall, on.cpu / bare.cpu);

    double estimate = 1e9, scan = 1e9;
    int64_t estMs = 0, scanMs = 0;
    for (int r = 0; r < rounds; ++r) {
        estimate = std::min(estimate, OpenTime(hour, false, estMs));
        scan = std::min(scan, OpenTime(hour, true, scanMs));
    }
    std::printf("1-hour VBR file (%.1f MB), open time, best of %d\n", double(fs::file_size(hour)) / 1e6, rounds);
    std::printf("  estimate (Xing header):  %.2f ms, duration %lld ms\n", estimate * 1000, (long long)estMs);
    std::printf("  ScanCompletely:          %.2f ms, duration %lld ms\n", scan * 1000, (long long)scanMs);

    const std::string hourCbr = dir + "/one-hour-cbr.mp3";
    if (!MakeHourCbr(hourCbr)) return 1;
    std::printf("1-hour files: open, first seek (walks every frame header), later seek; best of %d, wall\n", rounds);
    for (const std::string& path : {hour, hourCbr}) {
        SeekCost best{1e9, 1e9, 1e9};
        for (int r = 0; r < rounds; ++r) {
            const SeekCost c = SeekTimes(path);
            if (c.open < 0) {
                std::fprintf(stderr, "seek failed: %s\n", path.c_str());
                return 1;
            }
            best.open = std::min(best.open, c.open);
            best.first = std::min(best.first, c.first);
            best.later = std::min(best.later, c.later);
        }
        std::printf("  %-20s open %.2f ms, first seek %.2f ms, later seek %.3f ms (first / later %.0f)\n",
                    fs::path(path).filename().c_str(), best.open * 1000, best.first * 1000, best.later * 1000,
                    best.first / best.later);
    }
    return 0;
}
