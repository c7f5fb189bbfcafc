// The device's fixed paths ("/mnt/sd/...", "/etc/pointercal", "/usr/vo2v...")
// as paths under the host folder that stands for them (VO2V_ROOT).
#pragma once

#include <string>

namespace sim {

// The host path for a device path under `root`; other paths come back
// unchanged. Creates the root's mnt/sd, etc and usr/vo2v folders when a fixed
// path is asked for.
std::string HostPathFor(const std::string& root, const char* path);

}  // namespace sim
