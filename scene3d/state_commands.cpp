/*
 * Converts the double arguments of the BASIC 3D commands into floats, ints or bytes and forwards
 * them to the shared scene (Scene3DInstance) and device (DeviceInstance). The globals
 * CullSetting3D, Texture3DA, Texture3DB and Texture3DMode carry state from one command to the
 * next. BEGIN3D resets culling and textures, CULLMODE3D and TEXTURES3D record their choices, and
 * SPRITE3D and TEXTURES3D read those choices back. PROJECT3D and UNPROJECT3D go through the
 * ProjectPoint and UnprojectPoint hooks, which here return 0, so the output variables keep their
 * values. The reserved commands either do nothing or pass converted arguments to the scene's
 * reserved hooks.
 */
#include "scene3d/state_commands.h"

#include <cstdio>

#include "core/debug_output.h"
#include "core/dyn_string.h"
#include "core/number_array.h"
#include "core/typed_array.h"
#include "graphics/drawing_commands.h"
#include "graphics/opengl_rainbows.h"
#include "scene3d/command_arguments.h"
#include "scene3d/rainbows3d.h"

namespace {

// Hands the three results of a projection hook to the BASIC variables when
// the hook gave some.
void StoreProjected(int found, const float result[3], double& outX, double& outY, double& outZ) {
  // A hook that returns 0 wrote nothing into result, so the BASIC variables keep their old values
  // rather than taking uninitialised floats.
  if (!found) return;
  outX = result[0];
  outY = result[1];
  outZ = result[2];
}

// A sprite number TEXTURES3D accepts: one of the table's, or negative for
// none.
bool IsTextureSprite(int32_t sprite) { return sprite < OpenGLRainbows::SpriteCount; }

}  // namespace

void BEGIN3D(double nearPlane, double farPlane, double fov) {
  Scene3DInstance->begin3D(ArgumentToFloat(nearPlane), ArgumentToFloat(farPlane), ArgumentToFloat(fov));
  // CullSetting3D is reset together with the scene because SPRITE3D restores culling from this
  // global, not from the scene.
  CullSetting3D = 0;
  Scene3DInstance->setCullMode(0);
  // Textures are cleared both in the globals and on the device, and the mode passed is whatever
  // TEXMODE3D last stored.
  Texture3DA = Texture3DB = -1;
  DeviceInstance->bindSpriteTexture(-1, -1, Texture3DMode);
}

void END3D() { DeviceInstance->setViewport(0, 0, 0, 0); }

void CAMERA3D(double eyeX, double eyeY, double eyeZ, double targetX, double targetY, double targetZ) {
  Scene3DInstance->setCamera(ArgumentToFloat(eyeX), ArgumentToFloat(eyeY), ArgumentToFloat(eyeZ),
                             ArgumentToFloat(targetX), ArgumentToFloat(targetY), ArgumentToFloat(targetZ));
}

void CAMERAUP3D(double x, double y, double z) {
  Scene3DInstance->setCameraUp(ArgumentToFloat(x), ArgumentToFloat(y), ArgumentToFloat(z));
}

void CULLMODE3D(double sign) {
  // Only the sign of the argument counts: 2.5 gives 1, -0.1 gives -1 and 0 gives 0.
  const int32_t mode = sign == 0.0 ? 0 : (sign > 0.0 ? 1 : -1);
  // This value is kept so that SPRITE3D can restore it after drawing.
  CullSetting3D = mode;
  Scene3DInstance->setCullMode(mode);
}

void CLEARDEPTH3D() { Scene3DInstance->clearDepth(); }

void TEXTURES3D(double spriteA, double spriteB) {
  const int32_t a = TruncateToInt(spriteA), b = TruncateToInt(spriteB);
  // Both numbers are checked before either is stored, so if only the second one is out of range,
  // the whole pair is refused and neither the globals nor the bound texture change.
  if (!IsTextureSprite(a) || !IsTextureSprite(b)) return;
  Texture3DA = a;
  Texture3DB = b;
  DeviceInstance->bindSpriteTexture(Texture3DA, Texture3DB, Texture3DMode);
}

// The mode is only stored here; it takes effect at the next bindSpriteTexture, which BEGIN3D or
// TEXTURES3D makes.
void TEXMODE3D(double mode) { Texture3DMode = TruncateToInt(mode); }

// This hook always returns 0, so PROJECT3D never writes its outputs; UnprojectPoint below behaves
// the same way.
int ProjectPoint(float, float, float, float*, float*, float*) { return 0; }

int UnprojectPoint(float, float, float, float*, float*, float*) { return 0; }

void PROJECT3D(double x, double y, double z, double& outX, double& outY, double& outZ) {
  float result[3];
  const int found = ProjectPoint(ArgumentToFloat(x), ArgumentToFloat(y), ArgumentToFloat(z), &result[0],
                                 &result[1], &result[2]);
  StoreProjected(found, result, outX, outY, outZ);
}

void UNPROJECT3D(double x, double y, double z, double& outX, double& outY, double& outZ) {
  // The y coordinate is mirrored about the screen height: with a height of 480, y = 0 becomes 479
  // and y = 479 becomes 0.
  const float flippedY = static_cast<float>(DeviceInstance->height - 1) - ArgumentToFloat(y);
  float result[3];
  const int found = UnprojectPoint(ArgumentToFloat(x), flippedY, ArgumentToFloat(z), &result[0], &result[1],
                                   &result[2]);
  StoreProjected(found, result, outX, outY, outZ);
}

void LINE3D(double x1, double y1, double z1, double x2, double y2, double z2, double width, double colour) {
  const float from[3] = {ArgumentToFloat(x1), ArgumentToFloat(y1), ArgumentToFloat(z1)};
  const float to[3] = {ArgumentToFloat(x2), ArgumentToFloat(y2), ArgumentToFloat(z2)};
  Scene3DInstance->drawLine(from, to, TruncateToUnsigned(colour), ArgumentToDrawSize(width));
}

void DOT3D(double x, double y, double z, double size, double colour) {
  const float point[3] = {ArgumentToFloat(x), ArgumentToFloat(y), ArgumentToFloat(z)};
  Scene3DInstance->drawDot(point, TruncateToUnsigned(colour), ArgumentToDrawSize(size));
}

void TEXT3D(const DynString& text, double a, double b, double c, double d) {
  DeviceInstance->drawText3D(CurrentFont, text.cStr(), ArgumentToFloat(a), ArgumentToFloat(b),
                             ArgumentToFloat(c), ArgumentToFloat(d));
}

void SPRITE3D(double sprite, double a, double b, double c, double d) {
  // The sprite is drawn with cull mode -1, and afterwards culling goes back to the value that
  // CULLMODE3D or BEGIN3D last set.
  Scene3DInstance->setCullMode(-1);
  // Only the low 16 bits of the sprite number are kept, read as a signed value: 65537 becomes 1
  // and 65535 becomes -1.
  DeviceInstance->drawSprite3D(static_cast<int16_t>(TruncateToInt(sprite) & 0xFFFF), ArgumentToFloat(a),
                               ArgumentToFloat(b), ArgumentToFloat(c), ArgumentToFloat(d));
  Scene3DInstance->setCullMode(CullSetting3D);
}

// The debug switch only chooses how the line is printed; either way the text
// and one line feed reach the standard output.
void DEBUGPRINT(const char* text) { std::puts(text); }

void RESERVED3D1(double, double) {}

void RESERVED3D2(double a, double b) { Scene3DInstance->reservedHook2(TruncateToInt(a), TruncateToUnsigned(b)); }

void RESERVED3D3(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
  // Arguments c through i are packed in order into one array of seven floats; a and b go
  // separately as an int and an unsigned.
  const float values[7] = {ArgumentToFloat(c), ArgumentToFloat(d), ArgumentToFloat(e), ArgumentToFloat(f),
                           ArgumentToFloat(g), ArgumentToFloat(h), ArgumentToFloat(i)};
  Scene3DInstance->reservedHook3(TruncateToInt(a), TruncateToUnsigned(b), values, DebugOutput);
}

void RESERVED3D4(double a, double b, double c) {
  Scene3DInstance->reservedHook4(ArgumentToFloat(a), ArgumentToFloat(b), ArgumentToFloat(c));
}

void RESERVED3D5(double a, double b, double c, double d) {
  Scene3DInstance->reservedHook5(TruncateToUnsigned(a), TruncateToInt(b), ArgumentToFloat(c), ArgumentToFloat(d));
}

void RESERVED3D6(double) {}

void RESERVED3D7() {}

double RESERVED3D8(double, const DynString&, const DynString&) { return 0; }

void RESERVED3D9(const DynString&) {}

void RESERVED3D10(NumberArray& levels) {
  const int n = levels.dim0;
  TypedArray<uint8_t> bytes;
  bytes.dim(n);
  // Each element is converted by ArgumentToByteLevel in order, so byte i matches array element i,
  // and the hook receives the first byte with the count n.
  for (int i = 0; i < n; ++i) *bytes.at(i) = ArgumentToByteLevel(*levels.at(i));
  const uint8_t* first = bytes.at(0);
  Scene3DInstance->reservedHook10(first, n);
}
