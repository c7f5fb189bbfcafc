// The device's fixed paths ("/mnt/sd/...", "/etc/pointercal", "/usr/vo2v...")
// as paths under the host folder that stands for them (VO2V_ROOT).
#pragma once

#include <string>

namespace sim {

// The host path for a device path under `root`; other paths come back
// unchanged. Creates the root's mnt/sd, etc and usr/vo2v folders when a fixed
// path is asked for.
std::string HostPathFor(const std::string& root, const char* path);

// Makes the folder `path` and any folders above it that are missing; false
// with the cause when it is not a folder afterwards.
bool MakeFolderPath(const std::string& path, std::string* cause);

}  // namespace sim
