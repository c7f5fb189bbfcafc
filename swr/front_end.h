#pragma once
// The renderer's GL-like front end: render target, texture, colour key,
// depth test, culling, viewport, projection and model-view matrices, recorded
// meshes and draw calls. Floats are taken into 16.16 at the entry.
#include <cstdint>

#include "swr/mesh.h"

namespace swr {

// Draw modes and cull faces (GL values).
inline constexpr int ModeTriangles = 4;
inline constexpr int ModeTriangleStrip = 5;
inline constexpr int ModeTriangleFan = 6;
inline constexpr int FaceFront = 0x404;
inline constexpr int FaceBack = 0x405;

// Starts drawing into an RGB565 colour buffer and a 16-bit depth buffer of
// `height` rows of `pitch` pixels: colour key 0xF810 on, depth test off, all
// meshes freed. Nothing is ever drawn outside the pitch × height buffers.
void Reset(std::uint16_t* colour, std::uint16_t* depth, int pitch, int height);
// New buffers of the same size.
void SetRenderTarget(std::uint16_t* colour, std::uint16_t* depth);
void SetColorKey(std::uint16_t key, int enable);
void EnableDepthTest(int on);
void CullFace(int face);
// Null texels (or a size below 1) draws untextured.
void BindTexture(std::uint16_t* texels, int width, int height);

void Viewport(int x, int y, int w, int h);
void Ortho(int left, int right, int bottom, int top, float nearPlane, float farPlane);
void Frustum(float left, float right, float bottom, float top, float nearPlane, float farPlane);
void Perspective(float fovyDegrees, float aspect, float nearPlane, float farPlane);

// Model-view stack of 16 matrices.
void LoadIdentity();
void PushMatrix();
void PopMatrix();
// m in column-major order; top = top × m.
void MultMatrix(const float m[16]);
// Replaces the top matrix with the view from eye towards centre.
void LookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX, float upY,
            float upZ);

// Meshes: AddMeshes returns the index of the first of n new empty meshes.
int AddMeshes(int n);
// Starts recording into a mesh; returns the index, or −1 for an index that
// is not in the table.
int BeginMesh(int index);
void EndMesh();
// Interleaved floats per vertex: x, y, [z], [nx, ny, [nz]], u, v, [r, g, b, a].
// Draws at once, or replaces the mesh being recorded.
void DrawArrays(int mode, int count, const float* data, int hasZ, int hasNormals, int hasTexCoords,
                int hasColors);
void DrawMesh(const Mesh& mesh);
void DrawMeshes(int first, int count);
// The mesh table's epoch: it changes at every Reset, which frees all meshes.
std::uint32_t MeshTableEpoch();
// Frees the meshes first to first + count − 1 that were added in the given
// epoch (none when the table has been reset since): they draw nothing, and
// those left at the end of the table leave it, so that the next AddMeshes
// takes their places.
void ReleaseMeshes(int first, int count, std::uint32_t epoch);

} // namespace swr
