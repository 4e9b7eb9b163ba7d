#pragma once
// The benchmarks' music: a few tones over pink noise, made once with sox and handed to an encoder
// command ("lame --quiet -b 128" or "oggenc -Q -q 4 -o"), kept in the bench folder between runs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tl::bench {

// encode: the encoder command; the source WAV path follows it (after "-o OUT" style encoders put
// the output first, so outputFirst says which order the encoder wants). False with a notice on
// standard error when the tools are missing.
inline bool MakeBenchMusic(const std::string& path, int seconds, const std::string& encode, bool outputFirst) {
    namespace fs = std::filesystem;
    if (fs::exists(path)) return true;
    const std::string wav = path + ".src.wav";
    const std::string files = outputFirst ? "'" + path + "' '" + wav + "'" : "'" + wav + "' '" + path + "'";
    const std::string cmd = "sox -n -r 44100 -b 16 -c 2 '" + wav + "' synth " + std::to_string(seconds) +
                            " sine 220 sine 330 sine 440 pinknoise remix 1v0.3,4v0.2 2v0.3,3v0.2,4v0.2 2>/dev/null" +
                            " && " + encode + " " + files;
    const bool ok = std::system(cmd.c_str()) == 0;
    fs::remove(wav);
    if (!ok) std::fprintf(stderr, "cannot make %s (needs sox and %s)\n", path.c_str(), encode.substr(0, encode.find(' ')).c_str());
    return ok;
}

}  // namespace tl::bench
