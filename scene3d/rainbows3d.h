// The 3D scene: the object slots that models and scenes are built or loaded
// into, the transform stack that places the next model, the camera and the
// few values of 3D drawing state. It draws nothing itself: it sets the
// software renderer up and reaches the graphics device for textures.
#pragma once

#include <cstdint>

#include "core/grow_array.h"
#include "scene3d/mesh_object.h"

class OpenGLRainbows;

constexpr int ObjectSlotCount = 4096;
constexpr int TransformStackSize = 16;
constexpr int TransformQueueSize = 16;

struct ObjectSlot {
  uint8_t loaded = 0;     // a model or a scene has been put here
  uint8_t sceneFlag = 0;  // the slot holds the objects of a scene file
  GrowArray<MeshObjectX> meshes;
  GrowArray<int32_t> textures;  // texture handles of a scene slot
};

struct QueuedRotation {
  float angle = 0;  // degrees
  float axis[3] = {0, 0, 0};
};

// One level of the transform stack. Matrices are 16 floats, column-major.
struct TransformEntry {
  int32_t matrixCount = 0;
  int32_t rotationCount = 0;
  QueuedRotation rotations[TransformQueueSize];
  float scale[3] = {1, 1, 1};
  float position[3] = {0, 0, 0};
  float matrices[TransformQueueSize][16] = {};
  float base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int32_t composed = 1;  // `base` already holds the composition

  // Back to the identity: nothing queued, unit scale, no translation.
  void resetIdentity();
};

class Rainbows3D {
 public:
  GrowArray<ObjectSlot> objectSlots;  // exactly ObjectSlotCount slots
  uint8_t frameFlag = 0;
  TransformEntry transformStack[TransformStackSize];
  int32_t transformDepth = 0;
  OpenGLRainbows* device = nullptr;  // the graphics device; not owned
  float up[3] = {0, 1, 0};  // camera up direction for setCamera
  int32_t normalsMode = 2;  // how built models get their normals

  explicit Rainbows3D(OpenGLRainbows* device);
  virtual ~Rainbows3D();

  // The slot of that number, or null for a number outside the table.
  ObjectSlot* findSlot(int slot);

  // Perspective drawing with the device viewport's aspect, depth test on,
  // no culling, no texture and the transform stack reset. fov is the full
  // vertical field of view in degrees.
  void begin3D(float nearPlane, float farPlane, float fov);
  int32_t setCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ);
  void setCameraUp(float x, float y, float z);
  void lookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX,
              float upY, float upZ);
  // 0 no culling, 1 back faces, -1 front faces; other modes change nothing.
  void setCullMode(int32_t mode);
  // Empties the screen's depth buffer: every value 0xFFFF, so 3D pixels
  // drawn later pass the depth test as on a fresh frame.
  void clearDepth();
  void setFrameFlag(uint8_t value);

  // Folds the current transform entry into its `base`, which then holds the
  // model matrix; nothing when nothing changed since the last composition.
  void composeModelMatrix();
  // The renderer's model-view matrix times the composed model matrix.
  void loadModelMatrix();

  // The model builder. beginObject empties the slot and starts a model whose
  // first vertex is a break of `breakKind` (0 separate triangles, 2 a fan,
  // any other a strip); the others do nothing while no model is being built.
  void beginObject(int32_t slot, int32_t breakKind);
  void addVertex(float x, float y, float z, float u, float v, uint32_t colour);
  void breakStrip(int32_t breakKind);
  void endObject();

  // Replaces the slot's contents with a kvx model or a scene file: 1 when
  // one was loaded, else 0.
  // A scene file is read by `sceneName` when one is given: the name the
  // program asked for, which the scene's reader resolves itself. Resolving
  // the archive's unpacked copy again would remove that copy first.
  int32_t loadObject(const char* fileName, int32_t slot, const char* sceneName = nullptr);
  // Writes the slot's first model as a kvx file; 1 whatever happened.
  int32_t saveObject(const char* fileName, int32_t slot);
  // Draws the slot at a frame under the model matrix. The second frame, the
  // blend and the flag are not used.
  void drawObject(int32_t slot, int32_t frame, int32_t secondFrame, float blend, bool flag);
  void drawMesh(const MeshObjectX& part, int32_t frame, int32_t secondFrame, float blend, bool flag);

  // Drawing hooks; this platform draws none of them.
  void drawLine(const float from[3], const float to[3], uint32_t colour, float width);
  void drawDot(const float point[3], uint32_t colour, float size);
  void drawSphere(const float centre[3], float radius, uint32_t colour, int32_t lineWeight);
  void drawBox(const float centre[3], const float axisX[3], const float axisY[3], const float axisZ[3],
               uint32_t colour, int32_t lineWeight);

  // Queries against the models of one slot at one animation frame, each
  // model placed by the current transform entry (which they compose) as a
  // draw would place it. A slot outside the table, an empty slot or a frame
  // a model lacks gives no hit. Box half axes are direction times half
  // extent. The ray gives the distance to the nearest hit ahead of the
  // origin, else the nearest negative one behind it, else 0. The cone works
  // in world coordinates against the models' own triangles; its half angle
  // is in degrees.
  int sphereHit(int slot, int frame, float radius, float x, float y, float z);
  int boxHit(int slot, int frame, const float centre[3], const float a1[3], const float a2[3], const float a3[3]);
  float rayHit(int slot, int frame, float originX, float originY, float originZ, float directionX,
               float directionY, float directionZ);
  float coneHit(int slot, int frame, float apexX, float apexY, float apexZ, float axisX, float axisY, float axisZ,
                float halfAngle);
  // The same queries against one model.
  int sphereHitPart(const MeshObjectX& part, int frame, float radius, float x, float y, float z);
  int boxHitPart(const MeshObjectX& part, int frame, const float centre[3], const float a1[3], const float a2[3],
                 const float a3[3]);
  float rayHitPart(const MeshObjectX& part, int frame, float originX, float originY, float originZ,
                   float directionX, float directionY, float directionZ);
  float coneHitPart(const MeshObjectX& part, int frame, float apexX, float apexY, float apexZ, float axisX,
                    float axisY, float axisZ, float halfAngle);

  // Reserved hooks, without effect on this platform.
  void reservedHook2(int32_t a, uint32_t b);
  void reservedHook3(int32_t a, uint32_t b, const float values[7], int32_t debugOutput);
  void reservedHook4(float a, float b, float c);
  void reservedHook5(uint32_t a, int32_t b, float c, float d);
  void reservedHook10(const uint8_t* bytes, int32_t count);

 private:
  void resetTransformStack();
};

extern Rainbows3D* Scene3DInstance;

// The slot whose model is being built, -1 while none is.
extern int32_t BuilderSlot;

// Makes room for n parts in a slot's meshes; the count is the caller's.
void ResizeMeshArray(GrowArray<MeshObjectX>& meshes, int n);
// Releases every part of the slot, their renderer meshes and its textures.
void EmptyObjectSlot(ObjectSlot& slot);

// Global 3D settings of the commands.
extern int32_t Texture3DA;     // sprite of the next models' texture, -1 none
extern int32_t Texture3DB;     // second sprite, handed on to the device
extern int32_t Texture3DMode;  // texture mode, handed on to the device
extern int32_t CullSetting3D;  // -1, 0 or 1 as chosen by CULLMODE3D
