#include "EngineTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Text.h"
#include "sources/Formats.h"

namespace tl::test {

void PutU16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

void PutChunkWithSize(Bytes& b, const char* id, uint32_t size, const Bytes& body) {
    PutId(b, id);
    PutU32(b, size);
    b.insert(b.end(), body.begin(), body.end());
}

void PutChunk(Bytes& b, const char* id, const Bytes& body) {
    PutChunkWithSize(b, id, static_cast<uint32_t>(body.size()), body);
}

Bytes PcmFmt(int channels, int rate, int bits) {
    Bytes f;
    PutU16(f, 1);
    PutU16(f, static_cast<uint16_t>(channels));
    PutU32(f, static_cast<uint32_t>(rate));
    PutU32(f, static_cast<uint32_t>(rate * channels * bits / 8));
    PutU16(f, static_cast<uint16_t>(channels * bits / 8));
    PutU16(f, static_cast<uint16_t>(bits));
    return f;
}

Bytes Riff(const Bytes& chunks) {
    Bytes b;
    PutId(b, "RIFF");
    PutU32(b, static_cast<uint32_t>(chunks.size() + 4));
    PutId(b, "WAVE");
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

Bytes PcmWav(int channels, int rate, int bits, const Bytes& data) {
    Bytes c;
    PutChunk(c, "fmt ", PcmFmt(channels, rate, bits));
    PutChunk(c, "data", data);
    return Riff(c);
}

Bytes Sine16(int channels, int rate, int frames, double hz, int amplitude) {
    Bytes b;
    b.reserve(static_cast<size_t>(frames) * channels * 2);
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
        for (int c = 0; c < channels; ++c) PutU16(b, static_cast<uint16_t>(v));
    }
    return b;
}

Bytes Sine8(int channels, int rate, int frames, double hz) {
    Bytes b;
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<uint8_t>(128 + std::lround(100 * std::sin(2 * M_PI * hz * i / rate)));
        for (int c = 0; c < channels; ++c) b.push_back(v);
    }
    return b;
}

Bytes Silence(int channels, int bits, int frames) {
    return Bytes(static_cast<size_t>(frames) * channels * bits / 8, bits == 8 ? 128 : 0);
}

namespace {
struct TempFolder {
    std::string path;
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tl-engine-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) path = buf.data();
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};
}  // namespace

std::string TempDir() {
    static TempFolder folder;
    return folder.path;
}

std::string TempPath(const std::string& name) {
    static std::atomic<int> counter{0};
    return TempDir() + "/" + std::to_string(counter++) + "-" + name;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::u16string U16(const std::string& s) { return Utf8ToUtf16(s); }

WavContents ReadWav(const std::string& path) {
    WavContents w;
    const Bytes b = ReadBytes(path);
    auto u32 = [&](size_t p) {
        return static_cast<uint32_t>(b[p] | b[p + 1] << 8 | b[p + 2] << 16 | static_cast<uint32_t>(b[p + 3]) << 24);
    };
    auto u16 = [&](size_t p) { return static_cast<int>(b[p] | b[p + 1] << 8); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return w;
    size_t p = 12;
    bool fmt = false;
    while (p + 8 <= b.size()) {
        const uint32_t size = u32(p + 4);
        const size_t body = p + 8;
        if (std::memcmp(b.data() + p, "fmt ", 4) == 0 && body + 16 <= b.size()) {
            w.tag = u16(body);
            w.channels = u16(body + 2);
            w.rate = static_cast<int>(u32(body + 4));
            w.bits = u16(body + 14);
            fmt = true;
        } else if (std::memcmp(b.data() + p, "data", 4) == 0) {
            const size_t n = std::min<size_t>(size, b.size() - body);
            w.data.assign(b.begin() + static_cast<long>(body), b.begin() + static_cast<long>(body + n));
            w.ok = fmt;
            return w;
        }
        p = body + size + (size & 1);
    }
    return w;
}

WaveOutput::DeviceFactory NullFactory() {
    return [] {
        AudioDeviceChoice c;
        c.kind = AudioDeviceChoice::Null;
        return MakeAudioDevice(c);
    };
}

WaveOutput::DeviceFactory WavFactory(const std::string& path, bool fast) {
    return [path, fast] {
        AudioDeviceChoice c;
        c.kind = AudioDeviceChoice::WavFile;
        c.wavPath = path;
        c.fast = fast;
        return MakeAudioDevice(c);
    };
}

Harness::Harness(WaveOutput::DeviceFactory factory) : engine_(CreatePlayer(std::move(factory))) {
    engine_->SetNotifyWindow(&sink_);
}

Harness::~Harness() { DestroyPlayer(engine_); }

void Harness::Pump() {
    while (auto m = sink_.TryTake()) log_.push_back(*m);
}

bool Harness::WaitFor(const std::function<bool(const std::vector<PostedMessage>&)>& pred,
                      std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Pump();
        if (pred(log_)) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return false;
        if (auto m = sink_.Take(std::chrono::duration_cast<std::chrono::milliseconds>(end - now)))
            log_.push_back(*m);
    }
}

bool Harness::WaitState(PlayState s, std::chrono::milliseconds timeout) {
    const size_t from = waitMark_;
    const bool ok = WaitFor(
        [&](const std::vector<PostedMessage>& log) {
            for (size_t i = from; i < log.size(); ++i) {
                if (log[i].id == WM_PLAYER_STATE && static_cast<int>(log[i].wParam) == s) {
                    waitMark_ = i + 1;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return ok;
}

intptr_t Harness::WaitStopped(std::chrono::milliseconds timeout) {
    intptr_t result = -1;
    const size_t from = waitMark_;
    WaitFor(
        [&](const std::vector<PostedMessage>& log) {
            for (size_t i = from; i < log.size(); ++i) {
                if (log[i].id == WM_PLAYER_STATE && log[i].wParam == kStopped) {
                    result = log[i].lParam;
                    waitMark_ = i + 1;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return result;
}

std::vector<std::pair<int, intptr_t>> Harness::States() const {
    std::vector<std::pair<int, intptr_t>> out;
    for (const auto& m : log_)
        if (m.id == WM_PLAYER_STATE) out.emplace_back(static_cast<int>(m.wParam), m.lParam);
    return out;
}

std::vector<PostedMessage> Harness::Messages(uint32_t id) const {
    std::vector<PostedMessage> out;
    for (const auto& m : log_)
        if (m.id == id) out.push_back(m);
    return out;
}

}  // namespace tl::test
