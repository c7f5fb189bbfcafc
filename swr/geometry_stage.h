#pragma once
// The geometry stage: queues clip-space vertices and indices in a fixed batch,
// clips the queued primitives against the clip volume, projects them to 28.4
// screen coordinates, culls triangles by orientation and hands them to the
// rasterizer.
#include <cstdint>
#include <vector>

#include "swr/rasterizer.h"
#include "swr/vertex.h"

namespace swr {

class GeometryStage {
public:
    static constexpr int BatchCapacity = 480;
    // Index counts above which a batch is flushed, by mode.
    static constexpr int TriangleFlushCount = 95;
    static constexpr int LineFlushCount = 63;
    static constexpr int PointFlushCount = 31;

    enum Mode : std::int32_t { Triangles = 0, Lines = 1, Points = 2 };

    using AssembleRoutine = void (GeometryStage::*)(int count, const int* indices);

    explicit GeometryStage(IRasterizer* rasterizer);

    void setViewport(int x, int y, int w, int h);
    void setDepthRange(int nearValue, int farValue);
    void setAttribArray(int slot, int stride, const void* base);
    void setCullMode(int mode) { cullMode = mode; }

    void drawTriangles(int count, const int* indices);
    void drawLines(int count, const int* indices);
    void drawPoints(int count, const int* indices);

    // Vertex assembly: transforms the referenced mesh vertices with the
    // combined matrix and queues the batch indices.
    template <int T, int C, int L>
    void assemble(int count, const int* indices);

    // Draws the count / 3 triangles of a list whose indices name mesh
    // vertices 0 .. meshVertexCount − 1 at attribute array 0, sharing the
    // vertices the list repeats: each is transformed once and projected at
    // most once. Every triangle is then rejected, drawn, or clipped and drawn
    // as the batches would, in the same order, so the pixels are the same.
    template <int T, int C, int L>
    void drawSharedTriangles(int count, const int* indices, int meshVertexCount);

    void begin() {}
    // The next free vertex, or null when the batch is full.
    ClipVertex* newVertex();
    // Appends an index; returns 1 when the batch was flushed. An index that
    // does not fit the batch is refused (the batch is flushed first).
    int addIndex(int index);
    // The same with the mode's flush count already looked up.
    int addIndex(int index, int limit);
    // Index count above which the current mode's batch is flushed.
    int flushCount() const;
    void flush();
    // Appends a vertex between a and b at t (8.24); returns its index, or −1
    // when the batch has no room.
    int clipLerp(std::int32_t t, int a, int b);

    struct AttribArray {
        std::int32_t stride = 0;
        const void* base = nullptr;
    };

    AttribArray attribs[8];
    AssembleRoutine assembleRoutine = nullptr;
    std::int32_t mode = Triangles;
    ClipVertex vertices[BatchCapacity];
    std::int32_t vertexCount = 0;
    std::int32_t indices[BatchCapacity];
    std::int32_t indexCount = 0;
    std::int32_t centreX = 0, centreY = 0;
    std::int32_t halfWidth = 0, halfHeight = 0;
    std::int32_t depthHalfRange = 0x1fffffff, depthCentre = 0x1fffffff;
    std::int32_t cullMode = 2;
    IRasterizer* rasterizer;

    // The combined matrix and light direction the assembly reads (set by the
    // draw call).
    const std::int32_t* combined = nullptr;
    const std::int32_t* lightDirection = nullptr;

private:
    // Corners a triangle clipped by the six planes can have (at most one
    // more per plane while it stays convex; room for rounding).
    static constexpr int MaxPolygon = 3 + 2 * 6;

    void flushTriangles();
    void flushLines();
    void flushPoints();
    int clipPolygon(std::uint32_t planes, int* polygon);
    void clipLines();
    void clipPoints();
    void project();
    void projectPosition(const ClipVertex& in, ClipVertex& out) const;
    const ClipVertex& projectedVertex(int index);
    // Hands a projected triangle to the rasterizer unless the cull mode drops it.
    void drawCulled(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
    std::uint32_t outcodeUnion() const;
    // Clips the batch triangle `polygon` against `planes` and draws it as a
    // fan; the vertices clipping made are dropped again, leaving keptVertices.
    void drawClipped(std::uint32_t planes, int* polygon, int keptVertices);

    // Triangles keep the batch in clip coordinates and draw from projected
    // copies, each made once, on first use.
    ClipVertex projected[BatchCapacity];
    std::uint8_t projectedReady[BatchCapacity];

    // The mesh vertices of a shared draw: clip coordinates, outcodes and
    // projected copies (made on first use).
    std::vector<ClipVertex> sharedClip, sharedProjected;
    std::vector<std::uint32_t> sharedCodes;
    std::vector<std::uint8_t> sharedProjectedReady;
};

// The shared triangle routine of a vertex format, indexed by T·4 + C·2 + L.
using SharedTrianglesRoutine = void (GeometryStage::*)(int count, const int* indices, int meshVertexCount);
SharedTrianglesRoutine SharedTrianglesRoutineFor(int formatIndex);

// The assembly routine of a vertex format, indexed by T·4 + C·2 + L.
GeometryStage::AssembleRoutine AssembleRoutineFor(int formatIndex);

// Transforms one mesh vertex (attributes[0] points at a swr::Vertex) with the
// matrix m and writes its clip position and varyings.
template <int T, int C, int L>
void TransformVertex(const void* const* attributes, ClipVertex* out, const std::int32_t* m,
                     const std::int32_t* light);

} // namespace swr
