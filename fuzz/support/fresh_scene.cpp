/*
 * Makes `scene` current while the object lives; destruction unsets it, then resets the renderer
 * onto one-pixel static buffers.
 */
#include "fuzz/support/fresh_scene.h"

#include <cstdint>

#include "swr/front_end.h"

FreshScene::FreshScene() { Scene3DInstance = &scene; }

FreshScene::~FreshScene() {
    Scene3DInstance = nullptr;
    FreeRendererMeshes();
}

void FreeRendererMeshes() {
    static uint16_t colour[1];
    static uint16_t depth[1];
    swr::Reset(colour, depth, 1, 1);
}
