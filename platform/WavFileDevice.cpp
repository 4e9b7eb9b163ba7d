/*
 * Feeds what a ClockedQueue plays into the writer for the path. Open begins the file before the
 * queue starts, so Played and Starved have somewhere to write. Close stops the queue before
 * finishing the file.
 */
#include "platform/WavFileDevice.h"

#include "platform/SoftVolume.h"

namespace tl {

WavFileDevice::WavFileDevice(std::string path, bool fast)
    : writer_(WavFileWriter::ForPath(path)), queue_(!fast) {}

DeviceOpenResult WavFileDevice::Open(const PcmFormat& format, Completion onDone) {
    Close();
    if (!format.IsPlayable()) return DeviceOpenResult::Error;
    if (!writer_->Begin(format)) return DeviceOpenResult::Error;
    format_ = format;
    if (!queue_.Start(format, std::move(onDone), this)) {
        // open_ is still false here, so a later Close would not finish the file that Begin opened.
        writer_->Finish();
        return DeviceOpenResult::Error;
    }
    open_ = true;
    return DeviceOpenResult::Ok;
}

void WavFileDevice::Close() {
    queue_.Stop();
    if (open_) writer_->Finish();
    open_ = false;
}

void WavFileDevice::Reset() {
    queue_.Reset();
    if (open_) writer_->Sync();
}

void WavFileDevice::Played(const uint8_t* data, uint32_t bytes) {
    const uint32_t volume = volume_;
    if (volume == 0xFFFFFFFFu) {
        // At this value the data goes out unchanged, without the copy.
        writer_->Write(data, bytes);
        return;
    }
    scratch_.resize(bytes);
    ApplyVolume(data, scratch_.data(), bytes, format_.channels, format_.bits, volume);
    writer_->Write(scratch_.data(), bytes);
}

void WavFileDevice::Starved(uint64_t frames) { writer_->WriteSilence(frames); }

}  // namespace tl
