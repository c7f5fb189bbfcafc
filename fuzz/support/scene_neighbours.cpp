/*
 * Writes the neighbour files once per process into the current folder. The text model is written
 * as it stands, and the binary model is made by loading it and saving it through MeshObject. The
 * BMP is written from its bytes, and the PNG is encoded from a pixel buffer.
 */
#include "fuzz/support/scene_neighbours.h"

#include <cstdint>

#include "fuzz/support/scratch_files.h"
#include "graphics/png_writer.h"
#include "scene3d/mesh_object.h"

namespace {

const char kTextModel[] =
    "KVXA 1.1\n"
    "2  0.25 0.5   1 0.75\n"
    "2\n"
    "300 0 0 4   0 0  1 1  2 1  3 0\n"
    "0 255 0 3   0 1  3 1  4 0\n"
    "2\n"
    "5  0 0 0  0 0 1   4 0 0  0 0 1   4 4 0  0 0 1   0 4 0  0 0 1   2 2 8  0 0 1\n"
    "5  0 0 1  1 0 0   4 0 1  1 0 0   4 4 1  1 0 0   0 4 1  1 0 0   2 2 9  1 0 0\n";

// A 2 × 2 24-bit BMP: a 14-byte file header, a 40-byte info header and two
// rows of 8 bytes (6 of pixels, 2 of padding), bottom row first.
const uint8_t kBmp[] = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                       //
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                 //
    255, 0, 255, 0, 0, 255, 0, 0,                                         //
    255, 255, 255, 0, 255, 0, 0, 0,                                       //
};

}  // namespace

void WriteSceneNeighboursOnce() {
    static bool written = false;
    if (written) return;
    WriteScratchFile("a.kvx", kTextModel);
    MeshObject model;
    // Loads a.kvx by name, so the text model must be written first and the caller must already be
    // in the scratch folder.
    model.loadKvx("a.kvx", false);
    model.saveKvx("b.kvx");
    WriteScratchFile("t.bmp", kBmp, sizeof kBmp);
    // Sixteen bytes: four for each of the 2 × 2 pixels.
    const uint8_t pixels[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 0, 255, 0, 255, 255};
    SavePng("t.png", pixels, 2, 2);
    written = true;
}
