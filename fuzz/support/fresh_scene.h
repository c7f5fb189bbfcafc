// A 3D scene without a display device for one input, made the current one,
// for the targets that load models and scenes into its object slots. When it
// goes, its slots and the renderer meshes the models recorded go with it, so
// that no input's memory is left for the next one.
#pragma once

#include "scene3d/rainbows3d.h"

class FreshScene {
public:
    FreshScene();
    ~FreshScene();
    FreshScene(const FreshScene&) = delete;
    FreshScene& operator=(const FreshScene&) = delete;

    Rainbows3D scene{nullptr};
};

// Frees every recorded renderer mesh (a model records one per frame).
void FreeRendererMeshes();
