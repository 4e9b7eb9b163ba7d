#include "platform/NullDevice.h"

namespace tl {

DeviceOpenResult NullDevice::Open(const PcmFormat& format, Completion onDone) {
    if (format.channels <= 0 || format.sampleRate <= 0 || (format.bits != 8 && format.bits != 16))
        return DeviceOpenResult::Error;
    return queue_.Start(format, std::move(onDone), nullptr) ? DeviceOpenResult::Ok : DeviceOpenResult::Error;
}

}  // namespace tl
