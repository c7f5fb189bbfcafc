// A scene file loaded into an object slot as MODELLOAD does. Its folder
// holds a text and a binary model and a BMP and a PNG picture for the scene
// to name (a.kvx, b.kvx, t.bmp, t.png).
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fresh_scene.h"
#include "fuzz/support/open_screen.h"
#include "fuzz/support/program_end_trap.h"
#include "fuzz/support/scene_neighbours.h"
#include "fuzz/support/scratch_files.h"
#include "scene3d/model_commands.h"
#include "scene3d/rainbows3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchFolder();
    OpenScreenOnce();
    WriteSceneNeighboursOnce();
    FreshScene fresh;
    Rainbows3D& scene = fresh.scene;
    WriteScratchFile("scene.kvw", data, size);
    RunUntilProgramEnds([&] {
        scene.loadObject("scene.kvw", 3, nullptr);
        MODELTRIANGLES(3);
    });
    return 0;
}
