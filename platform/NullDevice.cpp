/*
 * Starts the clock-paced queue for playable formats and reports a start it refuses as Error.
 */
#include "platform/NullDevice.h"

namespace tl {

DeviceOpenResult NullDevice::Open(const PcmFormat& format, Completion onDone) {
    if (!format.IsPlayable()) return DeviceOpenResult::Error;
    return queue_.Start(format, std::move(onDone), nullptr) ? DeviceOpenResult::Ok : DeviceOpenResult::Error;
}

}  // namespace tl
