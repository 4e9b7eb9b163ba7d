#pragma once
// Helpers of the Ogg tests: files made with sox and oggenc at test time, a reference decode by a
// bare Tremor ov_read loop, and header surgery through libogg (other comments, another nominal bit
// rate, a foreign stream chained on) so that every case is a real, well-framed Ogg file.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/Wav.h"

namespace tl::oggtest {

using test::Bytes;

struct EncodeSpec {
    double seconds = 1.0;
    int rate = 44100;
    int channels = 2;
    std::string synth = "sine 440";        // sox synth arguments
    std::string oggenc = "";               // extra oggenc options (tags, quality, serial)
};

// Encodes into dir/name; the path, or empty (with a test failure) when a tool failed.
std::string Encode(const test::TempDir& dir, const std::string& name, const EncodeSpec& spec);

// The whole file through ov_read: 16-bit interleaved samples; channels and rate when given.
std::vector<int16_t> TremorDecode(const std::string& path, int* channels = nullptr, long* rate = nullptr);

std::vector<int16_t> ToSamples(const Bytes& bytes);

// The same file with its comment header replaced by these user comments (bytes as given).
Bytes WithComments(const Bytes& ogg, const std::vector<std::string>& comments);
// The same file with the identification header's nominal bit rate replaced.
Bytes WithNominalBitrate(const Bytes& ogg, int32_t nominal);
// One logical stream of pages carrying the given packets (the first one on a page of its own).
Bytes PagesOf(uint32_t serial, const std::vector<Bytes>& packets);

void Append(Bytes& to, const Bytes& more);

}  // namespace tl::oggtest
