// The whole effect chain over five minutes of 44.1 kHz stereo, in place, device buffer by device
// buffer, as the decode thread runs it. Prints nanoseconds per frame and the share of one core the
// chain takes at real-time speed, beside a plain copy of the same buffer.
//   effects_bench [seconds=300] [buffer bytes=17640]
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "effects/BassBoost.h"
#include "effects/Chorus3D.h"
#include "effects/DelayEffect.h"
#include "effects/Surround.h"

namespace {

constexpr int kRate = 44100;

// Builds interleaved little-endian 16-bit stereo, 4 bytes per frame. The fixed seed gives repeated
// runs of one build the same input.
std::vector<uint8_t> MakeMusic(size_t frames) {
    std::vector<uint8_t> pcm(frames * 4);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 1500.0);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        const double bass = 9000 * std::sin(2 * M_PI * 55 * t);
        const double mid = 6000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 1250 * t);
        for (int c = 0; c < 2; ++c) {
            // The right channel gets a weaker mid part and its own noise value, so the two
            // channels differ.
            double v = bass + mid * (c ? 0.7 : 1.0) + noise(rng);
            // The tones peak at 18000 at most, but the noise has no bound, and converting a double
            // outside the int16_t range is undefined.
            v = std::max(-32768.0, std::min(32767.0, v));
            // Going through int16_t keeps the two's complement bits: -2 becomes 0xFFFE, stored as
            // FE then FF.
            const auto s = static_cast<uint16_t>(static_cast<int16_t>(v));
            pcm[i * 4 + c * 2] = static_cast<uint8_t>(s & 0xFF);
            pcm[i * 4 + c * 2 + 1] = static_cast<uint8_t>(s >> 8);
        }
    }
    return pcm;
}

double Seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Report(const char* name, double seconds, size_t frames) {
    const double nsPerFrame = seconds * 1e9 / double(frames);
    // One second of audio is kRate frames, so 100 ns per frame makes 4.41 ms of work per second,
    // or 0.441 %.
    const double share = nsPerFrame * kRate / 1e9 * 100.0;
    std::printf("%-22s %8.3f ns/frame  %7.4f %% of one core at real time  (%.3f s)\n", name, nsPerFrame, share,
                seconds);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 300;
    // Masking rounds down to whole 4-byte frames, so that no buffer splits one: 17642 becomes
    // 17640, and 1 to 3 become 0, which is refused below.
    const uint32_t chunk = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) & ~3u : 17640u;  // 100 ms
    if (seconds <= 0 || chunk == 0) {
        std::fprintf(stderr, "usage: effects_bench [seconds] [buffer bytes]\n");
        return 2;
    }
    // Widened before multiplying, as an int would overflow from 48696 seconds on. The default 300
    // s gives 13,230,000 frames.
    const size_t frames = size_t(seconds) * kRate;
    const std::vector<uint8_t> music = MakeMusic(frames);
    std::vector<uint8_t> work = music;
    // Filling this vector with zeros touches its memory before the timed memcpy.
    std::vector<uint8_t> copy(music.size());

    tl::Surround surround;
    tl::Chorus3D chorus;
    tl::BassBoost bass;
    tl::DelayEffect echo(tl::DelayEffect::kEcho);
    tl::DelayEffect reverb(tl::DelayEffect::kReverb);
    // Settings and preparation come before the first timed pass, so their cost stays out of the
    // figures.
    surround.Set({1, 0, 25});
    chorus.Set({1, 0, 50});
    bass.SetLevel(20);
    echo.Set({1, 100, 20});
    reverb.Set({1, 100, 20});
    chorus.Prepare(kRate);
    bass.Design(2, kRate);
    echo.Prepare(2, kRate);
    reverb.Prepare(2, kRate);

    // Walks work in chunk-sized steps, the last one shorter if need be: 176400 bytes in steps of
    // 100000 give 100000 and 76400.
    auto eachBuffer = [&](const std::function<void(uint8_t*, uint32_t)>& f) {
        for (size_t pos = 0; pos < work.size(); pos += chunk)
            f(work.data() + pos, static_cast<uint32_t>(std::min<size_t>(chunk, work.size() - pos)));
    };

    std::printf("%d s of 44.1 kHz stereo 16-bit (%zu frames), %u-byte buffers\n", seconds, frames, chunk);
    const double tCopy = Seconds([&] { std::memcpy(copy.data(), music.data(), music.size()); });
    const double tChain = Seconds([&] {
        // Each buffer passes through all five effects before the next one starts, every effect
        // working on the output of the one before.
        eachBuffer([&](uint8_t* d, uint32_t n) {
            chorus.Process(16, d, n);
            surround.Process(16, d, n);
            bass.Process(16, d, n);
            echo.Process(16, d, n);
            reverb.Process(16, d, n);
        });
    });
    Report("plain copy", tCopy, frames);
    Report("all five effects", tChain, frames);

    // Each effect alone, on the already processed data (the cost does not depend on the values).
    Report("  3D chorus", Seconds([&] { eachBuffer([&](uint8_t* d, uint32_t n) { chorus.Process(16, d, n); }); }),
           frames);
    Report("  surround", Seconds([&] { eachBuffer([&](uint8_t* d, uint32_t n) { surround.Process(16, d, n); }); }),
           frames);
    Report("  bass boost", Seconds([&] { eachBuffer([&](uint8_t* d, uint32_t n) { bass.Process(16, d, n); }); }),
           frames);
    Report("  echo", Seconds([&] { eachBuffer([&](uint8_t* d, uint32_t n) { echo.Process(16, d, n); }); }), frames);
    Report("  reverb", Seconds([&] { eachBuffer([&](uint8_t* d, uint32_t n) { reverb.Process(16, d, n); }); }),
           frames);

    // Keep the work observable so nothing is optimised away.
    uint64_t sum = 0;
    // 4093 leaves remainder 1 when divided by 4, so successive reads cycle through the four byte
    // positions of a frame.
    for (size_t i = 0; i < work.size(); i += 4093) sum += work[i] + copy[i];
    // Same formula as in Report, repeated because the goal check needs the number itself.
    const double share = tChain * 1e9 / double(frames) * kRate / 1e9 * 100.0;
    std::printf("chain / copy: %.1fx   goal under 1 %% of one core: %s   (checksum %llu)\n", tChain / tCopy,
                share < 1.0 ? "met" : "NOT met", static_cast<unsigned long long>(sum));
    // A missed goal changes the printed text but not the exit code.
    return 0;
}
