// FLAC decoding speed through the plug-in. In one run: a 5-minute stereo 16-bit FLAC file
// rendered through the whole engine (the plug-in host, libtunelume-av.so, the buffer pipeline)
// into the fast WavFile device (equaliser, effects and level metering off), against a bare
// libavformat + libavcodec loop over the same file (packets read, frames decoded, the samples
// written to a file). Goal: engine / bare <= 1.1.
// Each figure is the best of several runs, in process CPU time (every thread of the engine counts):
// on a shared machine wall time mostly measures the neighbours. Wall times are printed too. The
// test file is made with sox and ffmpeg into TUNELUME_BENCH_DIR (default /tmp/tunelume-bench-av).
//
// Usage: av_bench [rounds, default 3]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "bench/support/BenchMusic.h"
#include "engine/PlayerEngine.h"
#include "platform/MessageSink.h"
#include "platform/Text.h"
#include "platform/WavFileDevice.h"
#include "sources/Formats.h"
#include "sources/other/PluginHost.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Cost {
    double cpu = -1;
    double wall = -1;
};

std::string Dir() {
    const char* d = std::getenv("TUNELUME_BENCH_DIR");
    const std::string dir = d && *d ? d : "/tmp/tunelume-bench-av";
    fs::create_directories(dir);
    return dir;
}

// The bare loop: what decoding costs without the player around it.
Cost BareLibav(const std::string& path, const std::string& out, uint64_t& frames) {
    const auto t0 = Clock::now();
    const double c0 = CpuSeconds();
    std::FILE* raw = std::fopen(out.c_str(), "wb");
    if (!raw) return {};
    // Large writes, as the WavFile device makes them.
    std::vector<char> ioBuffer(256 * 1024);
    std::setvbuf(raw, ioBuffer.data(), _IOFBF, ioBuffer.size());
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return {};
    avformat_find_stream_info(fmt, nullptr);
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, fmt->streams[stream]->codecpar);
    if (avcodec_open2(ctx, codec, nullptr) < 0) return {};
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    uint64_t bytes = 0;
    auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            // 16-bit FLAC decodes to interleaved 16-bit samples: written as they come.
            const size_t n = size_t(frame->nb_samples) * size_t(frame->ch_layout.nb_channels) * 2;
            std::fwrite(frame->data[0], 1, n, raw);
            bytes += n;
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == stream) avcodec_send_packet(ctx, pkt);
        av_packet_unref(pkt);
        drain();
    }
    avcodec_send_packet(ctx, nullptr);
    drain();
    frames = bytes / (2 * static_cast<uint64_t>(ctx->ch_layout.nb_channels));
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    const bool written = std::fclose(raw) == 0;
    const Cost cost{CpuSeconds() - c0, std::chrono::duration<double>(Clock::now() - t0).count()};
    return written ? cost : Cost{};
}

bool WaitStopped(tl::QueueMessageSink& sink) {
    for (;;) {
        auto m = sink.Take(std::chrono::seconds(300));
        if (!m) return false;
        if (m->id == tl::WM_PLAYER_STATE && m->wParam == tl::kStopped) return m->lParam == 0;
    }
}

Cost EngineRender(const std::string& pluginDir, const std::string& path, const std::string& out) {
    tl::QueueMessageSink sink;
    tl::FormatTable table = tl::BuiltInFormats();
    table.loadPlugins = [pluginDir](tl::DecoderClient& c) { return std::make_unique<tl::PluginHost>(pluginDir, c); };
    tl::PlayerEngine engine(table, [out] { return std::make_unique<tl::WavFileDevice>(out, true); });
    if (engine.GetPluginCount() != 1) return std::fprintf(stderr, "the plug-in did not load\n"), Cost{};
    engine.SetNotifyWindow(&sink);
    engine.SetLevelMetering(false);
    const auto t0 = Clock::now();
    const double c0 = CpuSeconds();
    if (!engine.OpenFile(tl::PathFromNative(path)) || !engine.Play() || !WaitStopped(sink)) return {};
    const Cost cost{CpuSeconds() - c0, std::chrono::duration<double>(Clock::now() - t0).count()};
    engine.Close();
    return cost;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string dir = Dir();
    const std::string five = dir + "/five-minutes.flac";
    if (!tl::bench::MakeBenchMusic(five, 300, "ffmpeg -hide_banner -loglevel error -nostdin -y -i", false)) return 1;
    // The plug-in alone in a folder of its own, as it would lie beside the program.
    const std::string pluginDir = dir + "/plugins";
    fs::create_directories(pluginDir);
    fs::permissions(pluginDir, fs::perms::owner_all);
    fs::copy_file(AV_PLUGIN_PATH, pluginDir + "/libtunelume-av.so", fs::copy_options::overwrite_existing);
    const std::string out = dir + "/render";

    Cost bare{1e9, 1e9}, engine{1e9, 1e9};
    uint64_t bareFrames = 0, rendered = 0;
    for (int r = 0; r < rounds; ++r) {
        const std::string bareOut = out + ".bare.raw";
        const Cost b = BareLibav(five, bareOut, bareFrames);
        fs::remove(bareOut);
        if (b.cpu < 0) return std::fprintf(stderr, "bare libavcodec loop failed\n"), 1;
        if (b.cpu < bare.cpu) bare = b;
        // The WavFile device keeps one file per path for the whole process: a new path per render.
        const std::string path = out + "." + std::to_string(r) + ".wav";
        const Cost e = EngineRender(pluginDir, five, path);
        rendered = fs::exists(path) ? (fs::file_size(path) - 44) / 4 : 0;
        fs::remove(path);
        if (e.cpu < 0) return std::fprintf(stderr, "engine render failed\n"), 1;
        if (e.cpu < engine.cpu) engine = e;
    }
    std::printf("5-minute stereo 16-bit FLAC, CPU (wall), best of %d\n", rounds);
    std::printf("  bare libavcodec decode loop:    %.3f s (%.3f s), %llu frames\n", bare.cpu, bare.wall,
                static_cast<unsigned long long>(bareFrames));
    std::printf("  engine into the WavFile device: %.3f s (%.3f s), %llu frames\n", engine.cpu, engine.wall,
                static_cast<unsigned long long>(rendered));
    if (rendered != bareFrames) std::printf("  (the frame counts differ)\n");
    std::printf("  ratio engine / bare: %.3f (goal <= 1.1)\n", engine.cpu / bare.cpu);
    return 0;
}
