// The kvx text model reader on any bytes, the model turned into a mesh's
// vertex groups and packed.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fresh_scene.h"
#include "fuzz/support/scratch_files.h"
#include "scene3d/kvx_text.h"
#include "scene3d/mesh_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchFolder();
    const std::string path = WriteScratchFile("model.txt", data, size);
    KvxTextModel model;
    if (model.load(path.c_str()) != 1) return 0;
    MeshObjectX object;
    model.toMesh(object);
    object.pack();
    object.buildTriangles();
    object.computeBounds();
    object.clear(true);
    FreeRendererMeshes();
    return 0;
}
