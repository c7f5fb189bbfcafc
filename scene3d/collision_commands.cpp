/*
 * Turns the scene's sphere, box and ray queries into BASIC commands. Each command converts its
 * double arguments to float and int, queries Scene3DInstance for the given slot and frame, and
 * returns the answer as a double. When DebugOutput is nonzero, it also draws the query shape, with
 * colour and line weight showing the outcome.
 */
#include "scene3d/collision_commands.h"

#include "core/debug_output.h"
#include "core/number_conversion.h"
#include "scene3d/command_arguments.h"
#include "scene3d/rainbows3d.h"
#include "scene3d/vector3.h"

namespace {

// Debug colours (0xBBGGRR) and line weights of the query shapes.
constexpr uint32_t kDebugRed = 255;
constexpr uint32_t kDebugGreen = 65280;
constexpr uint32_t kDebugYellow = 65535;
constexpr int32_t kHitWeight = 5;
constexpr int32_t kMissWeight = 1;
// Length of the debug line of a ray that hits nothing.
constexpr double kMissedRayLength = 1000.0;

}  // namespace

double SPHEREHIT3D(double slot, double frame, double radius, double x, double y, double z) {
  const float centre[3] = {ArgumentToFloat(x), ArgumentToFloat(y), ArgumentToFloat(z)};
  const float r = ArgumentToFloat(radius);
  // Any nonzero answer from sphereHit is reported as exactly 1.
  const int hit = Scene3DInstance->sphereHit(TruncateToInt(slot), TruncateToInt(frame), r, centre[0], centre[1],
                                             centre[2]) != 0;
  if (DebugOutput != 0)
    Scene3DInstance->drawSphere(centre, r, hit ? kDebugRed : kDebugGreen, hit ? kHitWeight : kMissWeight);
  return hit;
}

double BOXHIT3D(double slot, double frame, double x, double y, double z, double width, double height) {
  // Half extents: a1 and a2 span x and z by half the width, and a3 spans y by half the height.
  // Width 4 and height 2 give (2,0,0), (0,0,2) and (0,1,0).
  const float h = ArgumentToFloat(width) * 0.5f;
  const float k = ArgumentToFloat(height) * 0.5f;
  const float centre[3] = {ArgumentToFloat(x), ArgumentToFloat(y), ArgumentToFloat(z)};
  const float a1[3] = {h, 0, 0}, a2[3] = {0, 0, h}, a3[3] = {0, k, 0};
  const int hit = Scene3DInstance->boxHit(TruncateToInt(slot), TruncateToInt(frame), centre, a1, a2, a3) != 0;
  if (DebugOutput != 0)
    Scene3DInstance->drawBox(centre, a1, a2, a3, hit ? kDebugRed : kDebugGreen, hit ? kHitWeight : kMissWeight);
  return hit;
}

double RAYHIT3D(double slot, double frame, double originX, double originY, double originZ, double directionX,
                double directionY, double directionZ) {
  const Vector3 direction{ArgumentToFloat(directionX), ArgumentToFloat(directionY), ArgumentToFloat(directionZ)};
  const float f = Scene3DInstance->rayHit(TruncateToInt(slot), TruncateToInt(frame), ArgumentToFloat(originX),
                                          ArgumentToFloat(originY), ArgumentToFloat(originZ), direction.x,
                                          direction.y, direction.z);
  if (DebugOutput != 0) {
    // The direction is normalised so that the debug line's length is in world units along the ray.
    const Vector3 unit = Normalized(direction);
    const double length = f != 0.0f ? f : kMissedRayLength;
    const float from[3] = {ArgumentToFloat(originX), ArgumentToFloat(originY), ArgumentToFloat(originZ)};
    const float to[3] = {ArgumentToFloat(originX + unit.x * length), ArgumentToFloat(originY + unit.y * length),
                         ArgumentToFloat(originZ + unit.z * length)};
    // The colours run the other way from the sphere and box: red and thin for no hit, green for a
    // hit ahead, and yellow for a hit behind, whose negative length draws the line backwards from
    // the origin.
    const uint32_t colour = f == 0.0f ? kDebugRed : f < 0.0f ? kDebugYellow : kDebugGreen;
    Scene3DInstance->drawLine(from, to, colour, f == 0.0f ? 1.0f : 5.0f);
  }
  return f;
}
