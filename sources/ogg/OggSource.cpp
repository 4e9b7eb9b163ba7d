#include "sources/ogg/OggSource.h"

#include <algorithm>
#include <climits>

namespace tl {

namespace {

// Tremor's read is issued only with this much room; a buffer with less is handed on.
constexpr uint32_t kMinRoom = 4096;

RunResult NoRoom(DecoderClient& client) {
    return client.GetCommand() == DecoderCommand::kStop ? kRunStopped : kRunError;
}

}  // namespace

bool OggSource::Open(const std::u16string& path) {
    Close();
    FileReader& reader = client_.Input();
    if (path.empty() || !reader.Open(path)) return false;
    OggFileHandle f = OpenOggFile(reader);
    const ogg_int64_t total = f ? ov_pcm_total(f->get(), -1) : 0;
    const vorbis_info* vi = f ? ov_info(f->get(), -1) : nullptr;
    if (total <= 0 || !vi || vi->channels <= 0 || vi->rate <= 0) {
        f.reset();
        reader.Close();
        return false;
    }
    file_ = std::move(f);
    channels_ = vi->channels;
    rate_ = vi->rate;

    SourceInfo info;
    info.type = kSourceOgg;
    info.format.channels = vi->channels;
    info.format.sampleRate = static_cast<int32_t>(vi->rate);
    // Unset bit rates are written as 0 or -1; both show as 0 kbps.
    // The header field is signed 32 bits; Tremor hands it on unsigned.
    info.format.kbps = std::max<int32_t>(static_cast<int32_t>(vi->bitrate_nominal), 0) / 1000;
    info.bitsPerSample = 16;
    info.totalSamples = total;
    client_.Ready(info);
    return true;
}

void OggSource::Close() {
    if (!file_) return;
    file_.reset();
    client_.Input().Close();
    channels_ = 0;
    rate_ = 0;
}

bool OggSource::Tags(TrackTagInfo& out) {
    if (!file_) return false;
    FillTrackTagInfo(SlotsOf(ov_comment(file_->get(), -1)), out);
    return true;
}

std::optional<int64_t> OggSource::Seek(int64_t frame) {
    if (!file_) return std::nullopt;
    OggVorbis_File* vf = file_->get();
    const ogg_int64_t before = ov_pcm_tell(vf);
    if (ov_pcm_seek(vf, std::max<int64_t>(frame, 0)) != 0) {
        // Tremor drops its decode state on a failed seek: go back to where playback was.
        if (before >= 0) ov_pcm_seek(vf, before);
        return std::nullopt;
    }
    const ogg_int64_t at = ov_pcm_tell(vf);
    return at >= 0 ? at : 0;
}

void OggSource::Rewind() {
    if (!file_) return;
    LockGuard lock(client_.InputLock());
    ov_pcm_seek(file_->get(), 0);
}

RunResult OggSource::Run() {
    if (!file_) return kRunError;
    OggVorbis_File* vf = file_->get();
    for (;;) {
        std::span<uint8_t> room = client_.GetSpace(kMinRoom);
        LockGuard lock(client_.InputLock());
        const DecoderCommand cmd = client_.GetCommand();
        if (cmd == DecoderCommand::kStop) return kRunStopped;
        if (cmd == DecoderCommand::kSeek) {
            client_.SeekDone();
            continue;
        }
        if (cmd == DecoderCommand::kEnd) return kRunEnd;
        if (room.empty()) return NoRoom(client_);

        int link = 0;
        const int want = static_cast<int>(std::min<size_t>(room.size(), INT_MAX));
        const long got = ov_read(vf, reinterpret_cast<char*>(room.data()), want, &link);
        // A gap in the pages (a damaged stretch of the file): Tremor has moved past it.
        if (got == OV_HOLE) continue;
        if (got < 0) return kRunError;
        // The end: what the buffer holds stays current and the engine's drain plays it.
        if (got == 0) return kRunEnd;
        // A chained file whose next link changes the format cannot go on into the open device.
        const vorbis_info* vi = ov_info(vf, -1);
        if (!vi || vi->channels != channels_ || vi->rate != rate_) return kRunEnd;
        client_.Commit(static_cast<uint32_t>(got));
    }
}

bool ProbeOgg(FileReader& file) {
    if (file.Seek(0, FileReader::kBegin) != 0) return false;
    return TestOggFile(file) != nullptr;
}

bool ReadOggTags(FileReader& file, TrackTagInfo& out) {
    if (file.Seek(0, FileReader::kBegin) != 0) return false;
    OggFileHandle f = OpenOggFile(file);
    if (!f) return false;
    FillTrackTagInfo(SlotsOf(ov_comment(f->get(), -1)), out);
    return true;
}

}  // namespace tl
