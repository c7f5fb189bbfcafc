/*
 * Holds the scene singleton and the global 3D texture and cull settings, along with the scene's
 * lifetime, slot lookup, camera and render-state setup. The constructor fixes the slot table at
 * ObjectSlotCount entries, so findSlot needs only a range check. The destructor empties every
 * slot. begin3D and setCamera both reset the transform stack to a single identity entry,
 * discarding any earlier placement. The line, dot, sphere, box and reserved hooks have empty
 * bodies.
 */
#include "scene3d/rainbows3d.h"

#include <cstring>

#include "graphics/opengl_rainbows.h"
#include "platform/vo2v_screen.h"
#include "swr/front_end.h"

Rainbows3D* Scene3DInstance = nullptr;

int32_t Texture3DA = -1;
int32_t Texture3DB = -1;
int32_t Texture3DMode = 0;
int32_t CullSetting3D = 0;

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

void TransformEntry::resetIdentity() {
  scale[0] = scale[1] = scale[2] = 1.0f;
  position[0] = position[1] = position[2] = 0.0f;
  rotationCount = 0;
  matrixCount = 0;
  std::memcpy(base, kIdentity, sizeof base);
  // The entry is marked composed because base already holds the identity that empty queues and
  // unit scale produce.
  composed = 1;
}

Rainbows3D::Rainbows3D(OpenGLRainbows* device) : device(device) {
  objectSlots.reserve(ObjectSlotCount);
  // The count is set directly after reserving, and findSlot's bound depends on it being
  // ObjectSlotCount.
  objectSlots.count = ObjectSlotCount;
}

void EmptyObjectSlot(ObjectSlot& slot) {
  for (int m = 0; m < slot.meshes.count; ++m) {
    slot.meshes.data[m].releaseRenderMeshes();
    // Unlike beginObject, which uses clear(false), parts here are cleared with true before the
    // array itself is cleared.
    slot.meshes.data[m].clear(true);
  }
  slot.meshes.clear();
  slot.loaded = 0;
  slot.sceneFlag = 0;
  slot.textures.clear();
}

Rainbows3D::~Rainbows3D() {
  // Slots are emptied from the last to the first.
  for (int s = objectSlots.count - 1; s >= 0; --s) EmptyObjectSlot(objectSlots.data[s]);
  objectSlots.clear();
}

ObjectSlot* Rainbows3D::findSlot(int slot) {
  // Numbers run from 0 to ObjectSlotCount - 1, so 4096 or -1 gives null.
  if (slot < 0 || slot >= objectSlots.count) return nullptr;
  return &objectSlots.data[slot];
}

void Rainbows3D::resetTransformStack() {
  transformDepth = 0;
  transformStack[0].resetIdentity();
}

void Rainbows3D::begin3D(float nearPlane, float farPlane, float fov) {
  frameFlag = 0;
  // This resets the stored up vector, so setCameraUp takes effect only if called after begin3D and
  // before setCamera.
  setCameraUp(0, 1, 0);
  const float aspect = static_cast<float>(device->viewportW) / static_cast<float>(device->viewportH);
  swr::Perspective(fov, aspect, nearPlane, farPlane);
  swr::EnableDepthTest(1);
  resetTransformStack();
  swr::CullFace(0);
  device->bindSpriteTexture(-1, -1, 0);
}

int32_t Rainbows3D::setCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ) {
  // The camera is oriented with the stored up vector rather than taking one as an argument, as
  // lookAt does.
  swr::LookAt(eyeX, eyeY, eyeZ, targetX, targetY, targetZ, up[0], up[1], up[2]);
  resetTransformStack();
  return 1;
}

void Rainbows3D::setCameraUp(float x, float y, float z) {
  up[0] = x;
  up[1] = y;
  up[2] = z;
}

void Rainbows3D::lookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX,
                        float upY, float upZ) {
  swr::LookAt(eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ);
}

void Rainbows3D::setCullMode(int32_t mode) {
  switch (mode) {
    case 0:
      swr::CullFace(0);
      break;
    case 1:
      swr::CullFace(swr::FaceBack);
      break;
    case -1:
      swr::CullFace(swr::FaceFront);
      break;
    default:
      break;
  }
}

void Rainbows3D::clearDepth() {
  Vo2vScreen& screen = ScreenInstance;
  if (screen.depthBuffer == nullptr) return;  // no display open
  // Every byte is set to 0xFF, which makes each 16-bit depth 0xFFFF. The size is computed in
  // size_t as width times height times 2.
  std::memset(screen.depthBuffer, 0xFF, static_cast<size_t>(screen.width) * screen.height * sizeof(uint16_t));
}

void Rainbows3D::setFrameFlag(uint8_t value) {
  if (frameFlag != value) frameFlag = value;
}

void Rainbows3D::drawLine(const float*, const float*, uint32_t, float) {}
void Rainbows3D::drawDot(const float*, uint32_t, float) {}
void Rainbows3D::drawSphere(const float*, float, uint32_t, int32_t) {}
void Rainbows3D::drawBox(const float*, const float*, const float*, const float*, uint32_t, int32_t) {}

void Rainbows3D::reservedHook2(int32_t, uint32_t) {}
void Rainbows3D::reservedHook3(int32_t, uint32_t, const float*, int32_t) {}
void Rainbows3D::reservedHook4(float, float, float) {}
void Rainbows3D::reservedHook5(uint32_t, int32_t, float, float) {}
void Rainbows3D::reservedHook10(const uint8_t*, int32_t) {}
