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

    // Each release below runs only when its object exists, then clears the
    // pointer, in this order:
    // - the current music (freed, pointer cleared);
    STOPMUSIC();
    // - the graphics device (deleted through its virtual destructor);
    if (DeviceInstance != nullptr) {
        delete DeviceInstance;
        DeviceInstance = nullptr;
    }
    // - the input object (closed, then deleted);
    if (InputInstance != nullptr) {
        InputInstance->close();
        delete InputInstance;
        InputInstance = nullptr;
    }
    // - the 256 sound slots (destroyed last first, array released);
    // - the sound mixer (closes the audio output);
    // - the network session (leave packets, thread stopped, sockets closed);
    // - the secondary archive, then the primary archive (temporary files removed).
    // The 3D scene is not released here: it lives until the process ends.

    ReleaseSoundSlots();
    ReleaseMixer();
    if (NetSessionInstance != nullptr) {
        delete NetSessionInstance;
        NetSessionInstance = nullptr;
    }
    ReleaseArchive(SecondaryArchive);
    ReleaseArchive(PrimaryArchive);
}
