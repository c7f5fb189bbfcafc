// A kvx model file (binary, or text when it starts so) loaded into an object
// slot as MODELLOAD does, its triangles and frames queried, saved as a
// binary model and loaded again.
#include <cstddef>
#include <cstdint>

#include "core/number_array.h"
#include "fuzz/support/fresh_scene.h"
#include "fuzz/support/program_end_trap.h"
#include "fuzz/support/scratch_files.h"
#include "scene3d/model_commands.h"
#include "scene3d/rainbows3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchFolder();
    FreshScene fresh;
    Rainbows3D& scene = fresh.scene;
    WriteScratchFile("model.kvx", data, size);
    RunUntilProgramEnds([&] {
        if (scene.loadObject("model.kvx", 1, nullptr) != 1) return;
        NumberArray face;
        const double triangles = MODELTRIANGLES(1);
        for (double frame : {0.0, 1.0, 100.0}) {
            MODELFACE(1, frame, 0, face);
            MODELFACE(1, frame, triangles - 1, face);
        }
        scene.saveObject("saved.kvx", 1);
        scene.loadObject("saved.kvx", 2, nullptr);
    });
    return 0;
}
