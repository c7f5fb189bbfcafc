#include "swr/geometry_stage.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "swr/fixed_point.h"

namespace swr {

GeometryStage::GeometryStage(IRasterizer* boundRasterizer) : rasterizer(boundRasterizer)
{
    std::memset(vertices, 0, sizeof(vertices));
    std::memset(indices, 0, sizeof(indices));
}

void GeometryStage::setViewport(int x, int y, int w, int h)
{
    const int halfW = w / 2;
    const int halfH = h / 2;
    centreX = static_cast<std::int32_t>(static_cast<std::uint32_t>(WrapAdd(x, halfW)) << 16);
    centreY = static_cast<std::int32_t>(static_cast<std::uint32_t>(WrapAdd(y, halfH)) << 16);
    halfWidth = halfW;
    halfHeight = halfH;
}

void GeometryStage::setDepthRange(int nearValue, int farValue)
{
    depthCentre = Low32((static_cast<std::int64_t>(nearValue) + farValue) / 2);
    depthHalfRange = Low32((static_cast<std::int64_t>(farValue) - nearValue) / 2);
}

void GeometryStage::setAttribArray(int slot, int stride, const void* base)
{
    if (slot < 0 || slot >= 8)
        return;
    attribs[slot].stride = stride;
    attribs[slot].base = base;
}

void GeometryStage::drawTriangles(int count, const int* list)
{
    mode = Triangles;
    if (assembleRoutine)
        (this->*assembleRoutine)(count, list);
}

void GeometryStage::drawLines(int count, const int* list)
{
    mode = Lines;
    if (assembleRoutine)
        (this->*assembleRoutine)(count, list);
}

void GeometryStage::drawPoints(int count, const int* list)
{
    mode = Points;
    if (assembleRoutine)
        (this->*assembleRoutine)(count, list);
}

ClipVertex* GeometryStage::newVertex()
{
    if (vertexCount >= BatchCapacity)
        return nullptr;
    return &vertices[vertexCount++];
}

int GeometryStage::flushCount() const
{
    return mode == Triangles ? TriangleFlushCount
           : mode == Lines   ? LineFlushCount
           : mode == Points  ? PointFlushCount
                             : BatchCapacity;
}

int GeometryStage::addIndex(int index) { return addIndex(index, flushCount()); }

int GeometryStage::addIndex(int index, int limit)
{
    if (indexCount >= BatchCapacity)
        return 0;
    indices[indexCount++] = index;
    if (indexCount > limit && (mode == Triangles || mode == Lines || mode == Points)) {
        flush();
        return 1;
    }
    return 0;
}

void GeometryStage::flush()
{
    switch (mode) {
    case Triangles: flushTriangles(); break;
    case Lines: flushLines(); break;
    case Points: flushPoints(); break;
    default: break;
    }
}

namespace {

// Distance of a clip-space vertex to plane k (inside when >= 0).
std::int32_t PlaneDistance(const ClipVertex& v, int plane)
{
    switch (plane) {
    case 0: return WrapSub(v.w, v.x);
    case 1: return WrapAdd(v.w, v.x);
    case 2: return WrapSub(v.w, v.y);
    case 3: return WrapAdd(v.w, v.y);
    case 4: return WrapSub(v.w, v.z);
    default: return WrapAdd(v.w, v.z);
    }
}

// Bit k set when the vertex is outside plane k (the sign bits of the
// distances, gathered without branches).
inline std::uint32_t Outcode(const ClipVertex& v)
{
    auto outside = [](std::int32_t distance, int plane) {
        return (static_cast<std::uint32_t>(distance) >> 31) << plane;
    };
    return outside(WrapSub(v.w, v.x), 0) | outside(WrapAdd(v.w, v.x), 1) | outside(WrapSub(v.w, v.y), 2) |
           outside(WrapAdd(v.w, v.y), 3) | outside(WrapSub(v.w, v.z), 4) | outside(WrapAdd(v.w, v.z), 5);
}

// Distances this far apart (16.0) or more get the whole quotient: below it
// the 16.16 reciprocal of d − e holds as many bits as its Newton steps give.
constexpr std::int64_t ReciprocalClipLimit = std::int64_t{1} << 20;

// d / (d − e) in 8.24, d being the start vertex's distance. Close distances
// take (R × d) >> 8 with R the 16.16 reciprocal of d − e; farther apart that
// reciprocal keeps too few bits (a large triangle crossing the near plane
// would lose a wedge), and the quotient is taken whole, rounded down.
std::int32_t ClipParameter(std::int32_t d, std::int32_t e)
{
    const std::int64_t denominator = static_cast<std::int64_t>(d) - e;
    if (denominator > -ReciprocalClipLimit && denominator < ReciprocalClipLimit)
        return MulShift(Reciprocal16(Low32(denominator)), d, 8);
    const std::int64_t numerator = static_cast<std::int64_t>(d) * (std::int64_t{1} << 24);
    std::int64_t quotient = numerator / denominator;
    if (numerator % denominator != 0 && (numerator < 0) != (denominator < 0))
        --quotient;
    return Low32(quotient);
}

std::int32_t Lerp(std::int32_t t, std::int32_t a, std::int32_t b)
{
    return WrapAdd(a, MulShift(t, WrapSub(b, a), 24));
}

} // namespace

std::uint32_t GeometryStage::outcodeUnion() const
{
    std::uint32_t all = 0;
    for (int i = 0; i < vertexCount; ++i)
        all |= Outcode(vertices[i]);
    return all;
}

int GeometryStage::clipLerp(std::int32_t t, int a, int b)
{
    if (vertexCount >= BatchCapacity)
        return -1;
    const int index = vertexCount++;
    ClipVertex& out = vertices[index];
    const ClipVertex& va = vertices[a];
    const ClipVertex& vb = vertices[b];
    out.x = Lerp(t, va.x, vb.x);
    out.y = Lerp(t, va.y, vb.y);
    out.z = Lerp(t, va.z, vb.z);
    out.w = Lerp(t, va.w, vb.w);
    const int n = std::min(std::max(rasterizer->varyingCount(), 0), 8);
    for (int k = 0; k < n; ++k)
        out.varyings[k] = Lerp(t, va.varyings[k], vb.varyings[k]);
    return index;
}

// Clips the polygon (three corners at first) against the planes set in
// `planes`, in their order; the vertices it makes are appended to the batch.
// Returns the number of corners left, 0 when the polygon would outgrow its
// array or the batch is full.
int GeometryStage::clipPolygon(std::uint32_t planes, int* polygon)
{
    int clipped[MaxPolygon];
    int n = 3;
    for (int plane = 0; plane < 6 && n >= 3; ++plane) {
        if ((planes & (1u << plane)) == 0)
            continue;
        int m = 0;
        for (int j = 0; j < n; ++j) {
            if (m + 2 > MaxPolygon)
                return 0;
            const int prev = polygon[j];
            const int cur = polygon[(j + 1) % n];
            const std::int32_t dp = PlaneDistance(vertices[prev], plane);
            const std::int32_t dc = PlaneDistance(vertices[cur], plane);
            if (dp >= 0)
                clipped[m++] = prev;
            // A vertex on the plane is kept as it is; it does not also
            // start an edge vertex (that would be its own copy).
            if ((dc <= 0 && dp > 0) || (dp < 0 && dc > 0)) {
                const int made = dc < 0 ? clipLerp(ClipParameter(dc, dp), cur, prev)
                                        : clipLerp(ClipParameter(dp, dc), prev, cur);
                if (made < 0)
                    return 0;
                clipped[m++] = made;
            }
        }
        n = m;
        std::copy(clipped, clipped + m, polygon);
    }
    return n;
}

// Every vertex of the batch is projected once, whether or not a primitive
// still uses it: the ones clipping left out are never read again.
void GeometryStage::project()
{
    for (int index = 0; index < vertexCount; ++index) {
        ClipVertex& v = vertices[index];
        projectPosition(v, v);
    }
}

void GeometryStage::projectPosition(const ClipVertex& in, ClipVertex& out) const
{
    const std::int32_t g = Reciprocal16(in.w);
    const std::int32_t nx = Mul16(in.x, g);
    const std::int32_t ny = Mul16(in.y, g);
    const std::int32_t nz = Mul16(in.z, g);
    out.x = WrapAdd(centreX, WrapMul(nx, halfWidth)) >> 12;
    out.y = WrapSub(centreY, WrapMul(ny, halfHeight)) >> 12;
    out.z = WrapAdd(depthCentre, Mul16(nz, depthHalfRange));
}

const ClipVertex& GeometryStage::projectedVertex(int index)
{
    ClipVertex& out = projected[index];
    if (!projectedReady[index]) {
        out = vertices[index];
        projectPosition(vertices[index], out);
        projectedReady[index] = 1;
    }
    return out;
}

void GeometryStage::drawCulled(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c)
{
    const std::int64_t cross = (static_cast<std::int64_t>(c.y) - b.y) * (static_cast<std::int64_t>(a.x) - b.x) -
                               (static_cast<std::int64_t>(a.y) - b.y) * (static_cast<std::int64_t>(c.x) - b.x);
    if (cross > 0) {
        if (cullMode != 1)
            rasterizer->drawTriangle(a, b, c);
    } else if (cullMode != 2) {
        rasterizer->drawTriangle(c, b, a);
    }
}

// Each queued triangle in turn, as if it were a batch of its own: rejected
// when wholly outside one plane, drawn as it is when inside all of them,
// else clipped against the planes its corners are outside of and drawn as a
// fan, the vertices clipping made discarded after it. Clip coordinates stay
// in the batch for the triangles still to come; the projected copies are
// made once per vertex.
void GeometryStage::flushTriangles()
{
    const int batchVertices = vertexCount;
    // Every copy is stale, also past this batch's vertices: a vertex clipping
    // makes may land where a bigger batch kept a projected copy.
    std::fill(projectedReady, projectedReady + BatchCapacity, std::uint8_t{0});
    std::uint32_t codes[BatchCapacity];
    for (int v = 0; v < batchVertices; ++v)
        codes[v] = Outcode(vertices[v]);
    auto inBatch = [batchVertices](int index) { return index >= 0 && index < batchVertices; };
    for (int i = 0; i + 3 <= indexCount; i += 3) {
        int polygon[MaxPolygon] = {indices[i], indices[i + 1], indices[i + 2]};
        if (!inBatch(polygon[0]) || !inBatch(polygon[1]) || !inBatch(polygon[2]))
            continue;
        const std::uint32_t ca = codes[polygon[0]], cb = codes[polygon[1]], cc = codes[polygon[2]];
        if ((ca & cb & cc) != 0)
            continue;
        if ((ca | cb | cc) == 0) {
            drawCulled(projectedVertex(polygon[0]), projectedVertex(polygon[1]), projectedVertex(polygon[2]));
            continue;
        }
        drawClipped(ca | cb | cc, polygon, batchVertices);
    }
    vertexCount = 0;
    indexCount = 0;
}

void GeometryStage::drawClipped(std::uint32_t planes, int* polygon, int keptVertices)
{
    const int n = clipPolygon(planes, polygon);
    for (int k = 2; k < n; ++k)
        drawCulled(projectedVertex(polygon[0]), projectedVertex(polygon[k - 1]), projectedVertex(polygon[k]));
    std::fill(projectedReady + keptVertices, projectedReady + vertexCount, std::uint8_t{0});
    vertexCount = keptVertices;
}

template <int T, int C, int L>
void GeometryStage::drawSharedTriangles(int count, const int* list, int meshVertexCount)
{
    flush();
    mode = Triangles;
    // Clipped triangles use the batch's first projected copies; each clip
    // leaves the ones it used stale again.
    std::fill(projectedReady, projectedReady + BatchCapacity, std::uint8_t{0});
    const auto n = static_cast<std::size_t>(std::max(meshVertexCount, 0));
    if (sharedClip.size() < n) {
        sharedClip.resize(n);
        sharedProjected.resize(n);
        sharedCodes.resize(n);
        sharedProjectedReady.resize(n);
    }
    const auto* base = static_cast<const unsigned char*>(attribs[0].base);
    for (std::size_t v = 0; v < n; ++v) {
        const void* record[1] = {base + static_cast<std::ptrdiff_t>(v) * attribs[0].stride};
        TransformVertex<T, C, L>(record, &sharedClip[v], combined, lightDirection);
        sharedCodes[v] = Outcode(sharedClip[v]);
        sharedProjectedReady[v] = 0;
    }
    auto projectedMeshVertex = [this](std::size_t v) -> const ClipVertex& {
        if (!sharedProjectedReady[v]) {
            sharedProjected[v] = sharedClip[v];
            projectPosition(sharedClip[v], sharedProjected[v]);
            sharedProjectedReady[v] = 1;
        }
        return sharedProjected[v];
    };
    for (int i = 0; i + 3 <= count; i += 3) {
        const auto a = static_cast<std::size_t>(list[i]);
        const auto b = static_cast<std::size_t>(list[i + 1]);
        const auto c = static_cast<std::size_t>(list[i + 2]);
        if (a >= n || b >= n || c >= n)
            continue;
        const std::uint32_t ca = sharedCodes[a], cb = sharedCodes[b], cc = sharedCodes[c];
        if ((ca & cb & cc) != 0)
            continue;
        if ((ca | cb | cc) == 0) {
            drawCulled(projectedMeshVertex(a), projectedMeshVertex(b), projectedMeshVertex(c));
            continue;
        }
        // Clipped in a batch of its own three vertices.
        vertices[0] = sharedClip[a];
        vertices[1] = sharedClip[b];
        vertices[2] = sharedClip[c];
        vertexCount = 3;
        int polygon[MaxPolygon] = {0, 1, 2};
        drawClipped(ca | cb | cc, polygon, 0);
    }
    vertexCount = 0;
    indexCount = 0;
}


void GeometryStage::clipLines()
{
    const std::uint32_t planes = outcodeUnion();
    if (planes == 0)
        return;
    for (int i = 0; i + 2 <= indexCount; i += 2) {
        const int a = indices[i];
        const int b = indices[i + 1];
        indices[i] = indices[i + 1] = -1;
        if (a < 0 || b < 0)
            continue;
        std::int32_t ta = 0, tb = 0;
        bool dropped = false;
        for (int plane = 0; plane < 6 && !dropped; ++plane) {
            if ((planes & (1u << plane)) == 0)
                continue;
            const std::int32_t da = PlaneDistance(vertices[a], plane);
            const std::int32_t db = PlaneDistance(vertices[b], plane);
            if (da < 0 && db < 0) {
                dropped = true;
            } else if (da < 0) {
                ta = std::max(ta, ClipParameter(da, db));
            } else if (db < 0) {
                tb = std::max(tb, ClipParameter(db, da));
            }
        }
        if (dropped || static_cast<std::int64_t>(ta) + tb >= 0x1000000)
            continue;
        const int na = Outcode(vertices[a]) ? clipLerp(ta, a, b) : a;
        const int nb = Outcode(vertices[b]) ? clipLerp(tb, b, a) : b;
        if (na < 0 || nb < 0)
            continue;
        indices[i] = na;
        indices[i + 1] = nb;
    }
}

void GeometryStage::flushLines()
{
    clipLines();
    project();
    for (int i = 0; i + 2 <= indexCount; i += 2) {
        if (indices[i] < 0)
            continue;
        rasterizer->drawLine(vertices[indices[i]], vertices[indices[i + 1]]);
    }
    vertexCount = 0;
    indexCount = 0;
}

void GeometryStage::clipPoints()
{
    if (outcodeUnion() == 0)
        return;
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] >= 0 && Outcode(vertices[indices[i]]) != 0)
            indices[i] = -1;
}

void GeometryStage::flushPoints()
{
    clipPoints();
    project();
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] >= 0)
            rasterizer->drawPoint(vertices[indices[i]]);
    vertexCount = 0;
    indexCount = 0;
}

template <int T, int C, int L>
void TransformVertex(const void* const* attributes, ClipVertex* out, const std::int32_t* m,
                     const std::int32_t* light)
{
    const Vertex& in = *static_cast<const Vertex*>(attributes[0]);
    // The translation's product r[3] × 1.0 is r[3] moved up 16 bits.
    auto row = [&in, m](int i) {
        const std::int32_t* r = m + 4 * i;
        const std::uint64_t sum = static_cast<std::uint64_t>(static_cast<std::int64_t>(r[0]) * in.x) +
                                  static_cast<std::uint64_t>(static_cast<std::int64_t>(r[1]) * in.y) +
                                  static_cast<std::uint64_t>(static_cast<std::int64_t>(r[2]) * in.z) +
                                  (static_cast<std::uint64_t>(static_cast<std::int64_t>(r[3])) << 16);
        return Low32(static_cast<std::int64_t>(sum) >> 16);
    };
    out->x = row(0);
    out->y = row(1);
    out->z = row(2);
    out->w = row(3);
    int slot = 0;
    if (T) {
        out->varyings[slot++] = in.u;
        out->varyings[slot++] = in.v;
    }
    if (C) {
        out->varyings[slot++] = in.r;
        out->varyings[slot++] = in.g;
        out->varyings[slot++] = in.b;
    }
    if (L) {
        const std::uint64_t sum = static_cast<std::uint64_t>(static_cast<std::int64_t>(in.nx) * light[0]) +
                                  static_cast<std::uint64_t>(static_cast<std::int64_t>(in.ny) * light[1]) +
                                  static_cast<std::uint64_t>(static_cast<std::int64_t>(in.nz) * light[2]);
        const std::int32_t dot = Low32(static_cast<std::int64_t>(sum) >> 16);
        constexpr std::int32_t half = 0x8000;
        out->varyings[slot] = WrapMul(WrapAdd(half, MulShift(half, dot, 16)), 31);
    }
}

template <int T, int C, int L>
void GeometryStage::assemble(int count, const int* list)
{
    struct CacheEntry {
        int meshIndex;
        int batchIndex;
    };
    CacheEntry cache[16];
    auto emptyCache = [&cache] {
        for (CacheEntry& e : cache)
            e = {-1, 0};
    };
    emptyCache();
    begin();
    const auto* base = static_cast<const unsigned char*>(attribs[0].base);
    const int limit = flushCount();
    for (int i = 0; i < count; ++i) {
        const int a = list[i];
        CacheEntry& e = cache[a & 15];
        if (e.meshIndex != a) {
            if (vertexCount >= BatchCapacity) {
                flush();
                emptyCache();
            }
            const int batchIndex = vertexCount;
            ClipVertex* c = newVertex();
            const void* record[1] = {base + static_cast<std::ptrdiff_t>(a) * attribs[0].stride};
            TransformVertex<T, C, L>(record, c, combined, lightDirection);
            e = {a, batchIndex};
        }
        if (addIndex(e.batchIndex, limit))
            emptyCache();
    }
    flush();
}

namespace {

template <std::size_t... I>
constexpr std::array<GeometryStage::AssembleRoutine, 8> MakeAssembleRoutines(std::index_sequence<I...>)
{
    return {&GeometryStage::assemble<(I >> 2) & 1, (I >> 1) & 1, I & 1>...};
}

constexpr std::array<GeometryStage::AssembleRoutine, 8> AssembleRoutines =
    MakeAssembleRoutines(std::make_index_sequence<8>());

} // namespace

GeometryStage::AssembleRoutine AssembleRoutineFor(int formatIndex)
{
    return AssembleRoutines[static_cast<std::size_t>(formatIndex & 7)];
}

namespace {

template <std::size_t... I>
constexpr std::array<SharedTrianglesRoutine, 8> MakeSharedTrianglesRoutines(std::index_sequence<I...>)
{
    return {&GeometryStage::drawSharedTriangles<(I >> 2) & 1, (I >> 1) & 1, I & 1>...};
}

constexpr std::array<SharedTrianglesRoutine, 8> SharedTrianglesRoutines =
    MakeSharedTrianglesRoutines(std::make_index_sequence<8>());

} // namespace

SharedTrianglesRoutine SharedTrianglesRoutineFor(int formatIndex)
{
    return SharedTrianglesRoutines[static_cast<std::size_t>(formatIndex & 7)];
}

} // namespace swr
