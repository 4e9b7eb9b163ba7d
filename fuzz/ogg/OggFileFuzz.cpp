// A hostile file through the Ogg source as the engine drives it: probe and tags by reader, open,
// tags, a run into bounded buffers, a seek the fuzzer picks (its position is the input's first
// bytes), a second run, rewind and close. The file goes through a real reader on a scratch file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "engine/DecoderClient.h"
#include "platform/Text.h"
#include "sources/ogg/OggSource.h"

namespace {

class FuzzClient final : public tl::DecoderClient {
public:
    void Ready(const tl::SourceInfo& i) override { info = i; }
    const tl::OutputOptions& Options() const override { return options_; }
    void UpdateLength(int64_t) override {}
    tl::FileReader& Input() override { return file_; }
    tl::CountedLock& InputLock() override { return lock_; }
    tl::DecoderCommand GetCommand() override {
        if (buffers_ > kMaxBuffers) return tl::DecoderCommand::kStop;
        return seekPending ? tl::DecoderCommand::kSeek : tl::DecoderCommand::kNone;
    }
    void SeekDone() override { seekPending = false; }
    std::span<uint8_t> GetSpace(uint32_t minBytes) override {
        if (free_ < minBytes) {
            ++buffers_;
            free_ = static_cast<uint32_t>(buf_.size());
        }
        if (buffers_ > kMaxBuffers || minBytes > buf_.size()) return {};
        return {buf_.data() + (buf_.size() - free_), free_};
    }
    void Commit(uint32_t bytes) override {
        if (bytes > free_) std::abort();
        free_ -= bytes;
    }
    void Flush() override { free_ = 0; }
    void FlushFilled() override { free_ = 0; }
    bool UserPaused() const override { return false; }
    tl::PluginSet* Plugins() override { return nullptr; }
    // A file source never touches the radio side; reaching it is a fault worth a crash report.
    tl::StreamClient& Stream() override { std::abort(); }
    void SetStreamPhase(tl::StreamPhase) override { std::abort(); }
    tl::PlayState GetPlayState() const override { return tl::kPlaying; }
    void SetPlayState(tl::PlayState) override { std::abort(); }
    void StreamFormatKnown(const tl::StreamFormat&, bool) override { std::abort(); }
    bool OutputStarved() override { std::abort(); }
    void RestartPrebuffer() override { std::abort(); }
    void SetStreamTitle(std::u16string_view) override { std::abort(); }
    void SetStreamError(std::string) override { std::abort(); }
    void NewRun() { buffers_ = 0; free_ = 0; }

    tl::SourceInfo info;
    bool seekPending = false;

private:
    static constexpr uint32_t kMaxBuffers = 400;
    tl::OutputOptions options_;
    tl::FileReader file_;
    tl::CountedLock lock_;
    std::vector<uint8_t> buf_ = std::vector<uint8_t>(16384);
    uint32_t free_ = 0;
    uint32_t buffers_ = 0;
};

const std::string& ScratchPath() {
    static const std::string path = [] {
        char tmpl[] = "/tmp/ogg-file-fuzz-XXXXXX";
        const int fd = mkstemp(tmpl);
        if (fd < 0) std::abort();
        close(fd);
        return std::string(tmpl);
    }();
    return path;
}

}  // namespace

// Tremor's file open leaks a few bytes of its serial-number list on some damaged chains; a bare
// ov_open on the same bytes does the same, so it is the library's and not ours to mend.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisidec.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint16_t seekPermille = static_cast<uint16_t>(data[0] | (data[1] << 8)) % 1100;
    data += 2;
    size -= 2;
    const std::string& path = ScratchPath();
    {
        const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0) std::abort();
        if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
        close(fd);
    }
    const std::u16string wide = tl::PathFromNative(path);
    {
        tl::FileReader reader;
        if (!reader.Open(wide)) std::abort();
        tl::TrackTagInfo tags;
        if (tl::ProbeOgg(reader)) tl::ReadOggTags(reader, tags);
    }
    FuzzClient client;
    tl::OggSource source(client);
    if (!source.Open(wide)) return 0;
    tl::TrackTagInfo tags;
    source.Tags(tags);
    client.NewRun();
    source.Run();
    {
        tl::LockGuard lock(client.InputLock());
        const int64_t frame = client.info.totalSamples * seekPermille / 1000;
        if (source.Seek(frame)) client.seekPending = true;
    }
    client.NewRun();
    source.Run();
    source.Rewind();
    source.Close();
    return 0;
}
