// Prints how many times faster than real time (a) the wave codec converts IMA ADPCM, MS ADPCM
// and 32-bit float WAV data made by ffmpeg and (b) WaveOutput pushes 16-bit stereo through a fast
// WavFile device. One run, plain figures; no thresholds.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/WaveOutput.h"
#include "platform/WavFileDevice.h"
#include "platform/WaveCodec.h"

namespace {

using Clock = std::chrono::steady_clock;

// A file that can't be opened gives an empty vector, so the chunk walk in BenchCodec finds nothing
// and fmt stays empty.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}

// The top byte is widened before its shift: a value of 0x80 or more, promoted to int, would run
// into the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

void BenchCodec(const std::string& dir, const char* codecName, int rate, int channels, double seconds) {
    const std::string path = dir + "/" + codecName + ".wav";
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'sine=f=440:r=" + std::to_string(rate) +
                            ":d=" + std::to_string(seconds) + "' -ac " + std::to_string(channels) + " -c:a " +
                            codecName + " '" + path + "'";
    // A failed encode skips this codec, and main goes on to the next one.
    if (std::system(cmd.c_str()) != 0) {
        std::printf("%-16s ffmpeg failed\n", codecName);
        return;
    }
    const std::vector<uint8_t> file = ReadAll(path);
    std::vector<uint8_t> fmt, data;
    // The walk starts past the 12-byte RIFF header and needs a full 8-byte chunk header in range,
    // which also keeps the subtraction for avail from wrapping.
    for (size_t pos = 12; pos + 8 <= file.size();) {
        const uint32_t size = Le32(&file[pos + 4]);
        const uint8_t* body = &file[pos + 8];
        const size_t avail = std::min<size_t>(size, file.size() - pos - 8);
        if (!std::memcmp(&file[pos], "fmt ", 4)) fmt.assign(body, body + avail);
        // Stopping here means fmt has to come before data in the file.
        if (!std::memcmp(&file[pos], "data", 4)) { data.assign(body, body + avail); break; }
        // RIFF chunks are padded to even length: a size of 18 moves pos by 26, a size of 19 by 28.
        pos += 8 + size + (size & 1);
    }
    tl::PcmFormat out;
    tl::WaveCodec codec;
    if (!tl::WaveCodec::SuggestPcm(fmt, out) || !codec.Open(fmt, out)) {
        std::printf("%-16s not decodable\n", codecName);
        return;
    }
    std::vector<uint8_t> dst(65536);
    uint64_t bytesOut = 0;
    const auto start = Clock::now();
    for (size_t pos = 0; pos < data.size();) {
        uint32_t want = codec.SourceSizeFor(16384);
        // A zero here would leave pos standing still and the loop endless.
        if (want == 0) want = 4096;
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>({want, 4096, data.size() - pos}));
        uint32_t produced = 0;
        codec.Convert(data.data() + pos, n, dst.data(), static_cast<uint32_t>(dst.size()), produced);
        // Only the byte count is kept; each call overwrites dst.
        bytesOut += produced;
        pos += n;
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    // Bytes become seconds through the output frame size: 16-bit stereo has 4 bytes per frame, so
    // 10,584,000 bytes at 44100 Hz are 60 s.
    const double audio = static_cast<double>(bytesOut) / (out.channels * out.bits / 8) / rate;
    std::printf("%-16s %6.1f s of audio in %7.4f s: %8.0fx real time\n", codecName, audio, took, audio / took);
}

void BenchOutput(const std::string& dir, double seconds) {
    const std::string path = dir + "/render.wav";
    tl::WaveOutput out([path] { return std::make_unique<tl::WavFileDevice>(path, true); });
    if (!out.Open(2, 44100, 16)) return;
    const uint64_t frames = static_cast<uint64_t>(seconds * 44100);
    uint64_t queued = 0;
    const auto start = Clock::now();
    while (queued < frames) {
        tl::WaveHeader* h = out.GetFreeBuffer();
        if (!h) return;
        std::memset(h->data, 0x11, h->bufferLength);
        h->bytesRecorded = h->bufferLength;
        out.Queue(h);
        // Whole buffers are queued, so the total can pass the requested frames; the figures below
        // therefore use queued, at 4 bytes per 16-bit stereo frame.
        queued += h->bufferLength / 4;
    }
    while (!out.IsDrained()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Read once the output has drained but before Close, so the cost of closing is left out.
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    out.Close();
    std::printf("%-16s %6.1f s of audio in %7.4f s: %8.0fx real time\n", "WaveOutput->wav", queued / 44100.0, took,
                queued / 44100.0 / took);
}

}  // namespace

int main() {
    // mkdtemp writes the final name into this array, so it must be writable and outlive dir, which
    // points into it.
    char tmpl[] = "/tmp/tl-audio-bench-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) return 1;
    BenchCodec(dir, "adpcm_ima_wav", 44100, 2, 60);
    BenchCodec(dir, "adpcm_ms", 44100, 2, 60);
    BenchCodec(dir, "pcm_f32le", 44100, 2, 60);
    BenchCodec(dir, "pcm_alaw", 8000, 1, 60);
    BenchOutput(dir, 120);
    std::system((std::string("rm -rf '") + dir + "'").c_str());
    return 0;
}
