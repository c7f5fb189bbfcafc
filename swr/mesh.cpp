#include "swr/mesh.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "swr/fixed_point.h"
#include "swr/front_end.h"
#include "swr/matrices.h"
#include "swr/render_state.h"
#include "swr/vertex_sharing.h"

namespace swr {

int AddMeshes(int n)
{
    RenderState& s = GlobalState();
    const std::int64_t old = static_cast<std::int64_t>(s.meshes.size());
    if (n < 0 || old + n > INT_MAX)
        return -1;
    ReserveGrowing(s.meshes, static_cast<std::size_t>(old + n));
    s.meshes.resize(static_cast<std::size_t>(old + n));
    return static_cast<int>(old);
}

int BeginMesh(int index)
{
    RenderState& s = GlobalState();
    if (index < 0 || static_cast<std::size_t>(index) >= s.meshes.size())
        return -1;
    Mesh& mesh = s.meshes[static_cast<std::size_t>(index)];
    mesh.vertices.clear();
    mesh.indices.clear();
    mesh.distinctVertices.clear();
    mesh.distinctIndices.clear();
    mesh.released = false;
    s.currentMesh = index;
    return index;
}

void EndMesh() { GlobalState().currentMesh = -1; }

namespace {

// Counts the resets of the mesh table.
std::uint32_t Epoch = 0;

// The meshes first .. first + count − 1 that the table holds, as positions
// [begin, end) in it (empty when none is).
struct TableRange {
    std::size_t begin = 0, end = 0;
};

TableRange MeshesInTable(int first, int count)
{
    const std::int64_t begin = std::max<std::int64_t>(first, 0);
    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(first) + count,
                                                    static_cast<std::int64_t>(GlobalState().meshes.size()));
    if (begin >= end)
        return {};
    return {static_cast<std::size_t>(begin), static_cast<std::size_t>(end)};
}

} // namespace

void FreeMeshTable()
{
    std::vector<Mesh>().swap(GlobalState().meshes);
    ++Epoch;
}

std::uint32_t MeshTableEpoch() { return Epoch; }

void ReleaseMeshes(int first, int count, std::uint32_t epoch)
{
    if (epoch != Epoch)
        return;
    RenderState& s = GlobalState();
    const TableRange range = MeshesInTable(first, count);
    for (std::size_t i = range.begin; i < range.end; ++i) {
        s.meshes[i] = Mesh();
        s.meshes[i].released = true;
        if (s.currentMesh == static_cast<std::int32_t>(i))
            s.currentMesh = -1;
    }
    // Released meshes at the end of the table leave it, so that the next
    // meshes added take their places.
    while (!s.meshes.empty() && s.meshes.back().released)
        s.meshes.pop_back();
}

namespace {

Mesh& ScratchMesh()
{
    static Mesh scratch;
    return scratch;
}

// Triangle lists from this many vertices on look for repeated vertices;
// below it a list rarely repeats enough to repay the search.
constexpr int ShareFrom = 24;

VertexSharing& Sharing()
{
    static VertexSharing sharing;
    return sharing;
}

std::vector<std::int32_t>& FirstOccurrences()
{
    static std::vector<std::int32_t> firsts;
    return firsts;
}

void DrawMeshVertices(const Mesh& mesh, bool shared);

// Derives the shared view of a triangle list being recorded from its
// floats: the same vertices, bit for bit, become one distinct vertex.
void ShareRecordedVertices(Mesh& mesh, const float* data, int count, int floatsPerVertex)
{
    std::vector<std::int32_t>().swap(mesh.distinctIndices);
    std::vector<Vertex>().swap(mesh.distinctVertices);
    if (count < 3 || count > VertexSharing::MaxFindAllCount)
        return;
    // Vertex i of the list is distinct vertex distinctOf[i]; the list's
    // triangles name vertices 0, 1, 2, ... in order, so these are also its
    // indices into the distinct vertices once cut to whole triangles.
    std::vector<std::int32_t>& distinctOf = mesh.distinctIndices;
    distinctOf.resize(static_cast<std::size_t>(count));
    std::vector<std::int32_t>& firsts = FirstOccurrences();
    ReserveGrowing(firsts, static_cast<std::size_t>(count));
    firsts.resize(static_cast<std::size_t>(count));
    const int distinct = VertexSharing::findAll(data, count, floatsPerVertex, distinctOf.data(), firsts.data());
    distinctOf.resize(static_cast<std::size_t>(count / 3 * 3));
    mesh.distinctVertices.resize(static_cast<std::size_t>(distinct));
    for (int k = 0; k < distinct; ++k)
        mesh.distinctVertices[static_cast<std::size_t>(k)] = mesh.vertices[static_cast<std::size_t>(firsts[k])];
}

void AppendTriangle(std::vector<std::int32_t>& indices, int a, int b, int c)
{
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

// The triangles of a draw mode over count vertices taken in order.
void AppendModeIndices(std::vector<std::int32_t>& indices, int mode, int count)
{
    if (mode == ModeTriangles) {
        // Every whole triple of vertices, in order: the indices run 0, 1, 2, ...
        indices.resize(static_cast<std::size_t>(count / 3 * 3));
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<std::int32_t>(i);
    } else if (mode == ModeTriangleFan) {
        for (int i = 2; i < count; ++i)
            AppendTriangle(indices, 0, i - 1, i);
    } else if (mode == ModeTriangleStrip) {
        for (int k = 0; k + 2 < count; ++k) {
            if (k % 2 == 0)
                AppendTriangle(indices, k, k + 1, k + 2);
            else
                AppendTriangle(indices, k + 1, k, k + 2);
        }
    }
}

// Converts one interleaved float vertex to 16.16, the layout fixed at
// compile time so that the loops test no flags: position (x, y and z when
// HasZ), the normal's normalFloats (taken only when Normals), u and v (taken
// only when TexCoords), then r, g, b, a when Colors.
template <bool HasZ, bool Normals, bool TexCoords, bool Colors>
inline void ConvertVertex(const float* in, int normalFloats, Vertex& v)
{
    v.x = ToFixed(in[0]);
    v.y = ToFixed(in[1]);
    v.z = HasZ ? ToFixed(in[2]) : 0;
    in += HasZ ? 3 : 2;
    if (Normals) {
        v.nx = ToFixed(in[0]);
        v.ny = ToFixed(in[1]);
        v.nz = HasZ ? ToFixed(in[2]) : 0;
    }
    in += normalFloats;
    if (TexCoords) {
        v.u = ToFixed(in[0]);
        v.v = ToFixed(in[1]);
    }
    in += 2;
    if (Colors) {
        v.r = ToFixed(in[0]);
        v.g = ToFixed(in[1]);
        v.b = ToFixed(in[2]);
    }
}

// Converts count vertices of floatsPerVertex floats: all of them in order,
// or, given sources, the ones at those vertex positions.
template <bool HasZ, bool Normals, bool TexCoords, bool Colors>
void ConvertVertices(const float* data, int floatsPerVertex, const std::int32_t* sources, int count,
                     int normalFloats, Vertex* out)
{
    if (sources) {
        for (int i = 0; i < count; ++i)
            ConvertVertex<HasZ, Normals, TexCoords, Colors>(
                data + static_cast<std::ptrdiff_t>(sources[i]) * floatsPerVertex, normalFloats, out[i]);
        return;
    }
    for (int i = 0; i < count; ++i)
        ConvertVertex<HasZ, Normals, TexCoords, Colors>(data + static_cast<std::ptrdiff_t>(i) * floatsPerVertex,
                                                        normalFloats, out[i]);
}

using ConvertRoutine = void (*)(const float*, int, const std::int32_t*, int, int, Vertex*);

template <std::size_t... I>
constexpr std::array<ConvertRoutine, 16> MakeConvertRoutines(std::index_sequence<I...>)
{
    return {&ConvertVertices<((I >> 3) & 1) != 0, ((I >> 2) & 1) != 0, ((I >> 1) & 1) != 0, (I & 1) != 0>...};
}

// Indexed by HasZ·8 + Normals·4 + TexCoords·2 + Colors.
constexpr std::array<ConvertRoutine, 16> ConvertRoutines = MakeConvertRoutines(std::make_index_sequence<16>());

} // namespace

void DrawArrays(int mode, int count, const float* data, int hasZ, int hasNormals, int hasTexCoords, int hasColors)
{
    if (count < 0 || !data)
        count = 0;
    Mesh& scratch = ScratchMesh();
    ReserveGrowing(scratch.indices, 3 * static_cast<std::size_t>(count));
    scratch.indices.clear();
    ReserveGrowing(scratch.vertices, static_cast<std::size_t>(count));
    scratch.hasTexCoords = hasTexCoords;
    scratch.hasColors = hasColors;
    scratch.hasNormals = hasNormals;

    // Drawn at once, the vertices' normals serve only when lighting is on and
    // their texture coordinates only when a texture is bound: the ones that
    // serve nothing are not taken in. A recorded mesh takes everything.
    const RenderState& state = GlobalState();
    const bool recording = state.currentMesh >= 0 && static_cast<std::size_t>(state.currentMesh) < state.meshes.size();
    const bool takeNormals = hasNormals && (recording || state.lighting);
    const bool takeTexCoords = hasTexCoords && (recording || state.texels);
    const int normalFloats = hasNormals ? (hasZ ? 3 : 2) : 0;
    const int layout = (hasZ ? 8 : 0) + (takeNormals ? 4 : 0) + (takeTexCoords ? 2 : 0) + (hasColors ? 1 : 0);
    const int floatsPerVertex = (hasZ ? 3 : 2) + normalFloats + 2 + (hasColors ? 4 : 0);
    const ConvertRoutine convert = ConvertRoutines[static_cast<std::size_t>(layout)];
    // A triangle list drawn at once shares the vertices it repeats: each
    // distinct one is converted, transformed and projected once.
    const bool share = mode == ModeTriangles && !recording && count >= ShareFrom;
    if (share) {
        scratch.indices.resize(static_cast<std::size_t>(count));
        std::vector<std::int32_t>& firsts = FirstOccurrences();
        ReserveGrowing(firsts, static_cast<std::size_t>(count));
        firsts.resize(static_cast<std::size_t>(count));
        const int distinct = Sharing().find(data, count, floatsPerVertex, scratch.indices.data(), firsts.data());
        scratch.indices.resize(static_cast<std::size_t>(count / 3 * 3));
        scratch.vertices.resize(static_cast<std::size_t>(distinct));
        convert(data, floatsPerVertex, firsts.data(), distinct, normalFloats, scratch.vertices.data());
    } else {
        scratch.vertices.resize(static_cast<std::size_t>(count));
        convert(data, floatsPerVertex, nullptr, count, normalFloats, scratch.vertices.data());
        AppendModeIndices(scratch.indices, mode, count);
    }

    RenderState& s = GlobalState();
    if (!recording) {
        DrawMeshVertices(scratch, share);
        return;
    }
    Mesh& target = s.meshes[static_cast<std::size_t>(s.currentMesh)];
    ReserveGrowing(target.vertices, scratch.vertices.capacity());
    target.vertices = scratch.vertices;
    ReserveGrowing(target.indices, scratch.indices.capacity());
    target.indices = scratch.indices;
    target.hasTexCoords = scratch.hasTexCoords;
    target.hasColors = scratch.hasColors;
    target.hasNormals = scratch.hasNormals;
    ShareRecordedVertices(target, data, mode == ModeTriangles ? count : 0, floatsPerVertex);
}

namespace {

// Triangles handed to the geometry stage in one call at most (the count is
// an int).
constexpr std::size_t RunLimit = 1 << 20;

} // namespace

void DrawMesh(const Mesh& mesh) { DrawMeshVertices(mesh, false); }

namespace {

// DrawMesh; a `shared` mesh (a triangle list whose repeated vertices were
// found) has each of its vertices transformed and projected once.
void DrawMeshVertices(const Mesh& mesh, bool shared)
{
    if (mesh.indices.empty())
        return;
    RenderState& s = GlobalState();
    const int t = mesh.hasTexCoords && s.texels ? 1 : 0;
    const int c = mesh.hasColors ? 1 : 0;
    const int l = mesh.hasNormals && s.lighting ? 1 : 0;
    const int z = s.depthTest ? 1 : 0;
    const int config = 8 * t + 4 * c + 2 * l + z;

    GeometryStage& stage = s.geometryStage;
    RasterizerSubdivAffine& rasterizer = s.rasterizer;
    stage.assembleRoutine = AssembleRoutineFor(4 * t + 2 * c + l);
    rasterizer.varyings = 2 * t + 3 * c + l;
    rasterizer.lineRoutine = LineRoutineFor(config);
    rasterizer.pointRoutine = PointRoutineFor(config);
    rasterizer.triangleRoutine = TriangleRoutineFor(config);
    stage.setAttribArray(0, static_cast<int>(sizeof(Vertex)), mesh.vertices.data());
    MultiplyMatrices(s.projection, s.modelView[s.modelViewTop], s.combined);
    stage.combined = s.combined;
    stage.lightDirection = s.lightDirection;

    if (shared) {
        (stage.*SharedTrianglesRoutineFor(4 * t + 2 * c + l))(static_cast<int>(mesh.indices.size()),
                                                            mesh.indices.data(),
                                                            static_cast<int>(mesh.vertices.size()));
        return;
    }
    // A recorded triangle list draws from its shared view.
    if (!mesh.distinctVertices.empty()) {
        stage.setAttribArray(0, static_cast<int>(sizeof(Vertex)), mesh.distinctVertices.data());
        (stage.*SharedTrianglesRoutineFor(4 * t + 2 * c + l))(static_cast<int>(mesh.distinctIndices.size()),
                                                            mesh.distinctIndices.data(),
                                                            static_cast<int>(mesh.distinctVertices.size()));
        return;
    }

    // Runs of triangles whose indices all name mesh vertices go to the stage
    // together; a triangle naming any other is skipped.
    const std::size_t triangles = mesh.indices.size() / 3;
    const auto vertexCount = static_cast<std::int64_t>(mesh.vertices.size());
    auto valid = [&mesh, vertexCount](std::size_t k) {
        const std::int32_t* triangle = &mesh.indices[3 * k];
        return triangle[0] >= 0 && triangle[0] < vertexCount && triangle[1] >= 0 && triangle[1] < vertexCount &&
               triangle[2] >= 0 && triangle[2] < vertexCount;
    };
    std::size_t k = 0;
    while (k < triangles) {
        if (!valid(k)) {
            ++k;
            continue;
        }
        std::size_t end = k + 1;
        while (end < triangles && valid(end) && end - k < RunLimit)
            ++end;
        stage.drawTriangles(static_cast<int>(3 * (end - k)), &mesh.indices[3 * k]);
        k = end;
    }
}

} // namespace

void DrawMeshes(int first, int count)
{
    const TableRange range = MeshesInTable(first, count);
    for (std::size_t i = range.begin; i < range.end; ++i)
        DrawMesh(GlobalState().meshes[i]);
}

} // namespace swr
