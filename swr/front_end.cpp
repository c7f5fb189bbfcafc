/*
 * Implements the GL-like calls on one process-wide RenderState. Each call writes fields of that
 * state or forwards to the geometry stage, the rasterizer or the matrix builders, converting
 * floats to 16.16 on entry. The model-view stack is an array in the state indexed by modelViewTop,
 * and the matrix calls act on its top entry. Reset sets the buffers, the pitch and the rasterizer
 * bounds, and frees the mesh table.
 */
#include "swr/front_end.h"

#include <cstring>

#include "swr/matrices.h"
#include "swr/render_state.h"

namespace swr {

RenderState& GlobalState()
{
    // Never destroyed: the device's own release at exit still sets the
    // viewport, and at-exit handlers run in no order the renderer controls.
    // The process's end returns the memory.
    static RenderState& state = *new RenderState;
    return state;
}

void Reset(std::uint16_t* colour, std::uint16_t* depth, int pitch, int height)
{
    RenderState& s = GlobalState();
    s.colorKey = 0xF810;
    s.colorKeyOn = 1;
    s.currentMesh = -1;
    s.colourBuffer = colour;
    s.depthBuffer = depth;
    // A negative pitch becomes 0, and if either buffer is null the rasterizer gets a width bound
    // of 0.
    s.pitch = pitch > 0 ? pitch : 0;
    s.rasterizer.setBounds(colour && depth ? s.pitch : 0, height);
    s.depthTest = 0;
    FreeMeshTable();
    s.rasterizer.subdivide = false;
}

void SetRenderTarget(std::uint16_t* colour, std::uint16_t* depth)
{
    RenderState& s = GlobalState();
    // Only the pointers change; the pitch and bounds stay as Reset set them, so the new buffers
    // must be at least that large.
    s.colourBuffer = colour;
    s.depthBuffer = depth;
}

void SetColorKey(std::uint16_t key, int enable)
{
    RenderState& s = GlobalState();
    s.colorKey = key;
    // Only the low byte of enable is kept, so 256 turns the key off.
    s.colorKeyOn = static_cast<std::uint8_t>(enable & 0xff);
}

void EnableDepthTest(int on) { GlobalState().depthTest = on != 0 ? 1 : 0; }

void CullFace(int face)
{
    // Front maps to cull mode 2, back to 1, and anything else to 0. In drawCulled, mode 1 skips
    // triangles whose cross product is positive and mode 2 skips the rest.
    GlobalState().geometryStage.setCullMode(face == FaceFront ? 2 : face == FaceBack ? 1 : 0);
}

void BindTexture(std::uint16_t* texels, int width, int height)
{
    RenderState& s = GlobalState();
    // The texel count must fit in 32 bits; 65536 × 65536, for example, is refused and draws
    // untextured.
    const bool usable = texels && width > 0 && height > 0 &&
                        static_cast<std::int64_t>(width) * height <= 0x7fffffff;
    s.texels = usable ? texels : nullptr;
    s.textureWidth = usable ? width : 0;
    s.textureHeight = usable ? height : 0;
}

void Viewport(int x, int y, int w, int h)
{
    RenderState& s = GlobalState();
    s.geometryStage.setViewport(x, y, w, h);
    // The viewport also becomes the rasterizer's clip rectangle.
    s.rasterizer.setClipRect(x, y, w, h);
}

void Ortho(int left, int right, int bottom, int top, float nearPlane, float farPlane)
{
    // Integers move to 16.16 by an unsigned shift, so values beyond ±32767 wrap instead of
    // overflowing.
    auto shifted = [](int v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 16); };
    OrthoMatrix(GlobalState().projection, shifted(left), shifted(right), shifted(bottom), shifted(top),
                ToFixed(nearPlane), ToFixed(farPlane));
}

void Frustum(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    FrustumMatrix(GlobalState().projection, ToFixed(left), ToFixed(right), ToFixed(bottom), ToFixed(top),
                  ToFixed(nearPlane), ToFixed(farPlane));
}

void Perspective(float fovyDegrees, float aspect, float nearPlane, float farPlane)
{
    PerspectiveMatrix(GlobalState().projection, ToFixed(fovyDegrees), ToFixed(aspect), ToFixed(nearPlane),
                      ToFixed(farPlane));
}

namespace {

std::int32_t* TopMatrix()
{
    RenderState& s = GlobalState();
    return s.modelView[s.modelViewTop];
}

} // namespace

void LoadIdentity() { IdentityMatrix(TopMatrix()); }

void PushMatrix()
{
    RenderState& s = GlobalState();
    // A push when the top is already the last slot is ignored.
    if (s.modelViewTop + 1 >= MatrixStackDepth)
        return;
    std::memcpy(s.modelView[s.modelViewTop + 1], s.modelView[s.modelViewTop], sizeof(s.modelView[0]));
    ++s.modelViewTop;
}

void PopMatrix()
{
    RenderState& s = GlobalState();
    // Popping the bottom matrix does nothing.
    if (s.modelViewTop > 0)
        --s.modelViewTop;
}

void MultMatrix(const float m[16])
{
    std::int32_t rowMajor[16];
    // Transposes the column-major input into row-major order, with rowMajor[4i+j] = m[4j+i].
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            rowMajor[4 * i + j] = ToFixed(m[4 * j + i]);
    std::int32_t* top = TopMatrix();
    MultiplyMatrices(top, rowMajor, top);
}

void LookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX, float upY,
            float upZ)
{
    const std::int32_t eye[3] = {ToFixed(eyeX), ToFixed(eyeY), ToFixed(eyeZ)};
    const std::int32_t centre[3] = {ToFixed(centreX), ToFixed(centreY), ToFixed(centreZ)};
    const std::int32_t up[3] = {ToFixed(upX), ToFixed(upY), ToFixed(upZ)};
    LookAtMatrix(TopMatrix(), eye, centre, up);
}

} // namespace swr
