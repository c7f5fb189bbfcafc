// The register windows of the simulated hand-held, mapped once through the
// seam as the runtime maps them.
#pragma once

#include <fcntl.h>

#include <cstdint>

#include "platform/seam.h"

struct MappedHardware {
    int mem = -1;
    void* system = nullptr;
    void* blitter = nullptr;

    static const MappedHardware& Get() {
        static const MappedHardware hardware = [] {
            MappedHardware h;
            h.mem = seam::OpenDevice("/dev/mem", O_RDWR);
            h.system = seam::MapPhysical(h.mem, 0xC0000000, 0x10000);
            h.blitter = seam::MapPhysical(h.mem, 0xE0020000, 0x100);
            return h;
        }();
        return hardware;
    }
};
