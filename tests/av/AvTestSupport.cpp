/*
 * Finds the fixture folder, loads the built plug-in once, and turns the bytes its decode call
 * writes into plain sample vectors. AvFixtureDir and AvTable set themselves up on first use and
 * throw when the files or the library are missing. DecodeFile leaves a file it opened open, so
 * that DecodeFrames, a seek or a tag query can carry on from there; closing it is up to the
 * caller.
 */
#include "tests/av/AvTestSupport.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/TempDir.h"
#include "tests/support/Wav.h"

namespace tl::test {

const std::string& AvFixtureDir() {
    static const std::string dir = [] {
        const std::string d = AV_FIXTURE_DIR;
        // One entry stands for the whole set here. A throw leaves the static unset, so the next
        // call checks again.
        if (!std::filesystem::exists(d + "/made")) throw std::runtime_error("the test files are missing: " + d);
        return d;
    }();
    return dir;
}

std::string AvFixture(const std::string& name) { return AvFixtureDir() + "/" + name; }

std::vector<int16_t> AvReference(const std::string& name) {
    const Bytes raw = ReadBytes(AvFixture(name) + ".raw");
    std::vector<int16_t> out(raw.size() / 2);
    // Two bytes make a sample, so an odd last byte is dropped: 7 bytes give 3 samples.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(Le16(&raw[2 * i]));
    return out;
}

const DecoderPlugin& AvTable() {
    static const DecoderPlugin* table = [] {
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test. The
        // handle is not kept or closed, since the table must stay valid until exit.
        void* lib = dlopen(AV_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!lib) throw std::runtime_error(std::string("cannot load the plug-in: ") + dlerror());
        auto entry = reinterpret_cast<MapGetDecoderFunc>(dlsym(lib, DECODER_PLUGIN_ENTRY));
        if (!entry) throw std::runtime_error("the plug-in exports no entry");
        DecoderPlugin* t = entry();
        if (!t) throw std::runtime_error("the plug-in declined");
        t->init();
        // Shut down at exit, in the order the player would: the library itself stays.
        std::atexit([] { table->shutdown(); });
        return t;
    }();
    return *table;
}

// Widens byte by byte without decoding UTF-8, so it is right for ASCII alone: where char is
// signed, 0xE9 becomes U+FFE9.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Samples past the wanted count are dropped although the plug-in has already decoded them, so the
// next call starts after the whole last buffer. The decode result is not passed on: a short vector
// is the one sign of an end or an error.
std::vector<int16_t> DecodeFrames(int channels, size_t frames, uint32_t bufferBytes) {
    const DecoderPlugin& t = AvTable();
    std::vector<uint8_t> buffer(bufferBytes);
    std::vector<int16_t> out;
    const size_t want = frames * static_cast<size_t>(channels);
    while (out.size() < want) {
        PluginWaveHeader h{};
        h.data = buffer.data();
        h.length = bufferBytes;
        const int r = t.decode(&h);
        for (uint32_t i = 0; i + 1 < h.recorded && out.size() < want; i += 2)
            out.push_back(static_cast<int16_t>(Le16(&buffer[i])));
        if (r != 0) break;
    }
    return out;
}

Decoded DecodeFile(const std::u16string& path, uint32_t bufferBytes, int maxCalls) {
    const DecoderPlugin& t = AvTable();
    Decoded d;
    d.opened = t.open(path.c_str(), &d.format) != 0;
    if (!d.opened) return d;
    std::vector<uint8_t> buffer(bufferBytes);
    while (d.calls < maxCalls) {
        PluginWaveHeader h{};
        h.data = buffer.data();
        h.length = bufferBytes;
        d.last = t.decode(&h);
        ++d.calls;
        // Checked before the samples are copied, because the loop below trusts recorded and would
        // read past the buffer.
        if (h.recorded > h.length) {   // a plug-in writing past the buffer is caught here
            d.last = -2;
            break;
        }
        for (uint32_t i = 0; i + 1 < h.recorded; i += 2) d.samples.push_back(static_cast<int16_t>(Le16(&buffer[i])));
        if (d.last != 0) break;
    }
    return d;
}

// A run that is short or empty gives a small difference or 0, so equal lengths have to be checked
// apart from this.
int MaxDifference(const std::vector<int16_t>& a, size_t aFrom, const std::vector<int16_t>& b, size_t bFrom,
                  size_t count) {
    int worst = 0;
    for (size_t i = 0; i < count && aFrom + i < a.size() && bFrom + i < b.size(); ++i)
        worst = std::max(worst, std::abs(int(a[aFrom + i]) - int(b[bFrom + i])));
    return worst;
}

}  // namespace tl::test
