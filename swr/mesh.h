#pragma once
// A recorded mesh: 16.16 vertices, three indices per triangle and the
// attributes the vertices carry.
#include <cstdint>
#include <vector>

#include "swr/vertex.h"

namespace swr {

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<std::int32_t> indices;
    std::int32_t hasTexCoords = 0;
    std::int32_t hasColors = 0;
    std::int32_t hasNormals = 0;
};

// Grows a mesh array the way the renderer's tables grow: nothing while the
// need fits, else 512 entries, or the next multiple of 128 above the need.
template <class V>
void ReserveGrowing(V& array, std::size_t need)
{
    if (need < array.capacity())
        return;
    array.reserve(need <= 512 ? 512 : (need / 128 + 1) * 128);
}

} // namespace swr
