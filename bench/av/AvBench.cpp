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
#include <algorithm>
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
#include "bench/support/DecodeRace.h"
#include "sources/other/PluginHost.h"

namespace fs = std::filesystem;
using tl::bench::Cost;

namespace {

// The bare loop: what decoding costs without the player around it.
Cost BareLibav(const std::string& path, const std::string& out, uint64_t& frames) {
    const tl::bench::Stopwatch watch;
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
    const Cost cost = watch.Elapsed();
    return written ? cost : Cost{};
}

Cost EngineRender(const std::string& pluginDir, const std::string& path, const std::string& out) {
    tl::FormatTable table = tl::BuiltInFormats();
    table.loadPlugins = [pluginDir](tl::DecoderClient& c) { return std::make_unique<tl::PluginHost>(pluginDir, c); };
    return tl::bench::RenderToWav(table, path, out, std::chrono::seconds(300), [](tl::PlayerEngine& engine) {
        if (engine.GetPluginCount() == 1) return true;
        std::fprintf(stderr, "the plug-in did not load\n");
        return false;
    });
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string dir = tl::bench::BenchDir("/tmp/tunelume-bench-av");
    const std::string five = dir + "/five-minutes.flac";
    if (!tl::bench::MakeBenchMusic(five, 300, "ffmpeg -hide_banner -loglevel error -nostdin -y -i", false)) return 1;
    // The plug-in alone in a folder of its own, as it would lie beside the program.
    const std::string pluginDir = dir + "/plugins";
    fs::create_directories(pluginDir);
    fs::permissions(pluginDir, fs::perms::owner_all);
    fs::copy_file(AV_PLUGIN_PATH, pluginDir + "/libtunelume-av.so", fs::copy_options::overwrite_existing);
    tl::bench::DecodeRace race{"5-minute stereo 16-bit FLAC", "bare libavcodec decode loop:", "bare libavcodec loop", "1.1",
                               [&](const std::string& out, uint64_t& frames) { return BareLibav(five, out, frames); },
                               [&](const std::string& wav) { return EngineRender(pluginDir, five, wav); }};
    return tl::bench::RunDecodeRace(race, dir + "/render", rounds);
}
