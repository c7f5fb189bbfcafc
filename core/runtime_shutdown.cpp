#include "core/runtime_shutdown.h"

#include <cstdio>

#include "files/bundle_archive.h"
#include "graphics/opengl_rainbows.h"
#include "network/net_session.h"
#include "platform/music_commands.h"
#include "platform/sound_mixer.h"
#include "platform/vo2v_input.h"

void ShutdownRuntime() {
    std::puts("shutdown");
    std::fflush(stdout);

    // Each release runs only when its object exists and leaves its pointer
    // null. The 3D scene is not released here: it lives until the process
    // ends.
    STOPMUSIC();
    if (DeviceInstance != nullptr) {
        delete DeviceInstance;  // virtual destructor
        DeviceInstance = nullptr;
    }
    if (InputInstance != nullptr) {
        InputInstance->close();
        delete InputInstance;
        InputInstance = nullptr;
    }
    ReleaseSoundSlots();
    ReleaseMixer();
    // Leave packets for the local players, the thread stopped, sockets closed.
    if (NetSessionInstance != nullptr) {
        delete NetSessionInstance;
        NetSessionInstance = nullptr;
    }
    // Their last temporary files removed.
    ReleaseArchive(SecondaryArchive);
    ReleaseArchive(PrimaryArchive);
}
