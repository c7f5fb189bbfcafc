/*
 * Reads the device clock in milliseconds, from the graphics device when there is one, otherwise
 * from system time since the epoch.
 */
#include "core/device_time.h"

#include "graphics/opengl_rainbows.h"
#include "platform/seam.h"

double DeviceTimeSince(const timeval& origin) {
    timeval now{};
    seam::GetTimeOfDay(&now);
    return static_cast<double>(now.tv_sec - origin.tv_sec) * 1000.0 +
           static_cast<double>(now.tv_usec - origin.tv_usec) / 1000.0;
}

double DeviceTime() {
    if (DeviceInstance != nullptr) return DeviceInstance->now();
    return DeviceTimeSince(timeval{});
}
