#pragma once
// A recorded mesh: 16.16 vertices, three indices per triangle and the
// attributes the vertices carry. A recorded triangle list also keeps a shared
// view of its vertices, derived from them when it is recorded.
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

    // The shared view of a recorded triangle list, derived from it when it is
    // recorded: its distinct vertex records, and its triangles as three
    // indices each into them. A draw transforms and projects each distinct
    // vertex once. Empty for any other mesh, which draws through the batches.
    // It describes the mesh as recorded, which changes only by recording it
    // again.
    std::vector<Vertex> distinctVertices;
    std::vector<std::int32_t> distinctIndices;
    // Given back by ReleaseMeshes: empty, and free to be dropped from the end
    // of the table.
    bool released = false;
};

// Frees every mesh and the table; the table's epoch changes.
void FreeMeshTable();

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
