/*
 * Implements text output, quaternion rotation and 4x4 matrix maths for the engine's value types.
 * Rotations start as axis-angle quaternions, are combined by multiplication and become matrices in
 * TRS. In quaternion and matrix products alike, the right-hand factor acts first. The functions
 * share no state, so they can be called in any order.
 */
#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {

std::string Vector2::ToString() const { return fmt::format("({:.2f}, {:.2f})", x, y); }
std::string Vector3::ToString() const { return fmt::format("({:.2f}, {:.2f}, {:.2f})", x, y, z); }
std::string Vector4::ToString() const { return fmt::format("({:.2f}, {:.2f}, {:.2f}, {:.2f})", x, y, z, w); }
std::string Vector2Int::ToString() const { return fmt::format("({}, {})", x, y); }
std::string Vector3Int::ToString() const { return fmt::format("({}, {}, {})", x, y, z); }
std::string Color::ToString() const { return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", r, g, b, a); }
std::string Rect::ToString() const {
  return fmt::format("(x:{:.2f}, y:{:.2f}, width:{:.2f}, height:{:.2f})", x, y, width, height);
}
std::string Quaternion::ToString() const { return fmt::format("({:.5f}, {:.5f}, {:.5f}, {:.5f})", x, y, z, w); }

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
  Vector3 d = target - current;
  float dist = d.magnitude();
  // Returning target itself prevents overshoot, and the 1e-6 test prevents a division by a
  // near-zero distance. From (0,0,0) to (10,0,0) with maxDelta 3 the result is (3,0,0).
  if (dist <= maxDelta || dist < 1e-6f) return target;
  return current + d / dist * maxDelta;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  // A quaternion stores half the angle: 90 degrees about (0,1,0) gives about (0, 0.707, 0, 0.707).
  float half = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  // Rotation about z first, then x, then y: q = qy * qx * qz.
  return AngleAxis(y, {0, 1, 0}) * AngleAxis(x, {1, 0, 0}) * AngleAxis(z, {0, 0, 1});
}

Quaternion Quaternion::Normalize(Quaternion q) {
  float n = std::sqrt(Dot(q, q));
  // A near-zero quaternion has no usable direction, so it becomes identity.
  if (n < 1e-9f) return identity();
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  float cosom = Dot(a, b);
  // q and -q are the same rotation; flipping b makes the blend take the shorter arc.
  if (cosom < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosom = -cosom;
  }
  float s0, s1;
  // For nearly equal rotations sinom approaches zero, so the weights become linear and Normalize
  // restores unit length. This branch also keeps a cosom rounded above 1 away from acos.
  if (1.0f - cosom > 1e-6f) {
    float omega = std::acos(cosom);
    float sinom = std::sin(omega);
    s0 = std::sin((1 - t) * omega) / sinom;
    s1 = std::sin(t * omega) / sinom;
  } else {
    s0 = 1 - t;
    s1 = t;
  }
  return Normalize({s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The absolute value makes q and -q count as equal, which limits the result to 0 to 180 degrees.
  // The cap keeps acos in its domain.
  float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Vector3 Quaternion::eulerAngles() const {
  // Rows of the rotation matrix needed to undo q = qy * qx * qz.
  Quaternion q = Normalize(*this);
  float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  float m02 = 2 * (q.x * q.z + q.w * q.y);
  float m10 = 2 * (q.x * q.y + q.w * q.z);
  float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float m20 = 2 * (q.x * q.z - q.w * q.y);
  float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float ex, ey, ez;
  // m12 is -sin(x). When x is near 90 or -90 degrees, y and z turn about the same axis and cannot
  // be separated, so z is set to 0 and y takes the whole turn: Euler(90, 30, 10) reads back as
  // about (90, 20, 0).
  if (std::fabs(m12) < 0.99999f) {
    ex = std::asin(-m12);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    ex = m12 < 0 ? Mathf::PI / 2 : -Mathf::PI / 2;
    ey = std::atan2(-m20, m00);
    ez = 0;
  }
  auto wrap = [](float rad) {
    // Brings angles into [0, 360): -90 becomes 270, and values that land just under 360 through
    // rounding become 0.
    float deg = Mathf::Repeat(rad * Mathf::Rad2Deg, 360.0f);
    return deg >= 359.9999f ? 0.0f : deg;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

Quaternion operator*(Quaternion a, Quaternion b) {
  // Hamilton product; swapping the factors generally gives a different rotation.
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(Quaternion q, Vector3 v) {
  // v' = v + 2w(u x v) + 2(u x (u x v)), with u the vector part of q.
  Vector3 u{q.x, q.y, q.z};
  // t is the 2(u x v) shared by both remaining terms. q must have unit length, as it is not
  // normalized here.
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * q.w + Vector3::Cross(u, t);
}

// The dot product measures closeness only for unit quaternions. q and -q rotate alike but compare
// as different here.
bool operator==(Quaternion a, Quaternion b) { return Quaternion::Dot(a, b) > 1.0f - 1e-6f; }

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  // The terms below form a pure rotation only for a unit quaternion.
  Quaternion q = Quaternion::Normalize(r);
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 out;
  // Each scale component multiplies one column, so a point is scaled, then rotated, then moved by
  // t. The bottom row keeps its default 0, 0, 0, 1.
  out.m[0][0] = (1 - 2 * (yy + zz)) * s.x;
  out.m[0][1] = 2 * (xy - wz) * s.y;
  out.m[0][2] = 2 * (xz + wy) * s.z;
  out.m[1][0] = 2 * (xy + wz) * s.x;
  out.m[1][1] = (1 - 2 * (xx + zz)) * s.y;
  out.m[1][2] = 2 * (yz - wx) * s.z;
  out.m[2][0] = 2 * (xz - wy) * s.x;
  out.m[2][1] = 2 * (yz + wx) * s.y;
  out.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
  out.m[0][3] = t.x;
  out.m[1][3] = t.y;
  out.m[2][3] = t.z;
  return out;
}

Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
  Matrix4x4 o;
  // Maps the box to -1..1 on each axis, looking down negative z: z = -n goes to -1 and z = -f to
  // 1. Opposite bounds must differ, or these divisions have a zero divisor.
  o.m[0][0] = 2 / (r - l);
  o.m[1][1] = 2 / (t - b);
  o.m[2][2] = -2 / (f - n);
  o.m[0][3] = -(r + l) / (r - l);
  o.m[1][3] = -(t + b) / (t - b);
  o.m[2][3] = -(f + n) / (f - n);
  return o;
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float n, float f) {
  // fov is the vertical angle, since only x is divided by aspect. At 90 degrees cot is 1.
  float cot = 1.0f / std::tan(fov * Mathf::Deg2Rad / 2);
  Matrix4x4 o;
  o.m[0][0] = cot / aspect;
  o.m[1][1] = cot;
  o.m[2][2] = (f + n) / (n - f);
  o.m[2][3] = 2 * f * n / (n - f);
  // Puts -z into w, so the divide in MultiplyPoint shrinks distant points. The default 1 in
  // m[3][3] has to be cleared for that.
  o.m[3][2] = -1;
  o.m[3][3] = 0;
  return o;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 o;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      o.m[i][j] = s;
    }
  return o;
}

Matrix4x4 Matrix4x4::inverse() const {
  // Gauss-Jordan elimination with partial pivoting.
  float a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // The left half starts as this matrix and the right half as identity; reducing the left to
      // identity turns the right into the inverse.
      a[i][j] = m[i][j];
      a[i][j + 4] = i == j ? 1.0f : 0.0f;
    }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    // A singular matrix, such as one with a zero scale, yields identity rather than an error.
    if (std::fabs(a[pivot][c]) < 1e-12f) return Matrix4x4{};
    if (pivot != c)
      for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[pivot][j]);
    float inv = 1.0f / a[c][c];
    for (int j = 0; j < 8; ++j) a[c][j] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      // Copied first, because the loop below overwrites a[r][c] when j reaches c.
      float f = a[r][c];
      if (f == 0) continue;
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
    }
  }
  Matrix4x4 o;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) o.m[i][j] = a[i][j + 4];
  return o;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = Multiply({p.x, p.y, p.z, 1});
  // When w is 0 the coordinates are returned undivided.
  float w = r.w != 0 ? r.w : 1.0f;
  return {r.x / w, r.y / w, r.z / w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  // Ignores the bottom row, so it agrees with MultiplyPoint only when that row is 0, 0, 0, 1.
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  // Leaves out the translation column, as suits directions; scale still changes the length.
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Vector4 Matrix4x4::Multiply(Vector4 v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w,
          m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w,
          m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w};
}

}  // namespace engine
