// Single-precision 3D vectors for the scene's geometry. Every operation is
// written out in a fixed order (dot products sum x, then y, then z) so that
// results are the same on every build.
#pragma once

#include <cmath>

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

inline Vector3 LoadVector(const float* p) { return Vector3{p[0], p[1], p[2]}; }

inline void StoreVector(const Vector3& v, float* p) {
  p[0] = v.x;
  p[1] = v.y;
  p[2] = v.z;
}

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator*(const Vector3& a, float s) { return Vector3{a.x * s, a.y * s, a.z * s}; }

inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vector3 Cross(const Vector3& a, const Vector3& b) {
  return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Squared lengths at or below this, compared in double, count as no length.
constexpr double kTinySquaredLength = 1e-7;
// Lengths and products of lengths below this count as zero.
constexpr double kTinyLength = 1e-8;

// v divided by its length, or v unchanged when it is too short to have a
// direction (squared length not above kTinySquaredLength, or a zero root).
inline Vector3 Normalized(const Vector3& v) {
  const float squared = Dot(v, v);
  if (!(static_cast<double>(squared) > kTinySquaredLength)) return v;
  const float length = std::sqrt(squared);
  if (length == 0.0f) return v;
  return Vector3{v.x / length, v.y / length, v.z / length};
}

// Length of v, or 0 when its squared length is not above kTinySquaredLength.
inline float LengthOrZero(const Vector3& v) {
  const float squared = Dot(v, v);
  return static_cast<double>(squared) > kTinySquaredLength ? std::sqrt(squared) : 0.0f;
}
