/*
 * Copies what it needs from a camera once, then maps any number of meshes through that snapshot; a
 * camera that moves or changes needs a new object. Triangles go from model to camera space, are
 * cut at the near plane while still there, and only then become pixels.
 */
#include "engine/render/CameraProjection.h"

#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

#include <cmath>

namespace engine {

CameraProjection::CameraProjection(const Camera& camera) {
  const Transform* t = camera.transform();
  view_ = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
  pixelRect_ = camera.pixelRect();
  // Rounds the edges, not the size, so that neighbouring rects meet: two halves of a 101 pixel
  // frame share the edge 50.5, which becomes 51 for both.
  x0 = static_cast<int>(std::lround(pixelRect_.xMin()));
  y0 = static_cast<int>(std::lround(pixelRect_.yMin()));
  x1 = static_cast<int>(std::lround(pixelRect_.xMax()));
  y1 = static_cast<int>(std::lround(pixelRect_.yMax()));
  orthographic_ = camera.orthographic;
  float aspect = camera.aspect();
  halfH_ = orthographic_ ? camera.orthographicSize : std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f);
  halfW_ = halfH_ * aspect;
  near_ = camera.nearClipPlane;
  far_ = camera.farClipPlane;
}

RasterVertex CameraProjection::Project(const ViewVertex& v) const {
  RasterVertex out;
  float sx = halfW_, sy = halfH_;
  // The stored extents are tangents, the half size at distance 1, so they grow with z.
  // AppendTriangles passes only corners at or past the near plane, so a positive near distance
  // keeps z from being 0 here. With tangent 1, y 5 at z 10 gives 0.75 of the rect's height.
  if (!orthographic_) {
    sx *= v.p.z;
    sy *= v.p.z;
    out.invW = 1.0f / v.p.z;
  }
  out.x = pixelRect_.x + (sx != 0 ? v.p.x / sx * 0.5f + 0.5f : 0.5f) * pixelRect_.width;
  out.y = pixelRect_.y + (sy != 0 ? v.p.y / sy * 0.5f + 0.5f : 0.5f) * pixelRect_.height;
  out.color = v.color;
  out.uv = v.uv;
  return out;
}

void CameraProjection::AppendTriangles(const Matrix4x4& model, std::span<const Vector3> positions,
                                       std::span<const Color32> colors, std::span<const Vector2> uvs,
                                       std::span<const uint32_t> indices, Color tint,
                                       std::vector<RasterVertex>& outVertices,
                                       std::vector<uint32_t>& outIndices) const {
  Matrix4x4 toView = view_ * model;
  const size_t n = positions.size();
  // A span whose length differs from the positions counts as absent, so it is never read out of
  // bounds.
  bool hasColors = colors.size() == n, hasUvs = uvs.size() == n;
  auto viewVertex = [&](uint32_t i) {
    ViewVertex v;
    v.p = toView.MultiplyPoint3x4(positions[i]);
    v.color = (hasColors ? colors[i].ToColor() : Color::white()) * tint;
    v.uv = hasUvs ? uvs[i] : Vector2();
    return v;
  };
  auto lerp = [](const ViewVertex& a, const ViewVertex& b, float t) {
    ViewVertex v;
    v.p = a.p + (b.p - a.p) * t;
    v.color = Color::Lerp(a.color, b.color, t);
    v.uv = a.uv + (b.uv - a.uv) * t;
    return v;
  };
  for (size_t k = 0; k + 2 < indices.size(); k += 3) {
    if (indices[k] >= n || indices[k + 1] >= n || indices[k + 2] >= n) continue;
    ViewVertex tri[3] = {viewVertex(indices[k]), viewVertex(indices[k + 1]), viewVertex(indices[k + 2])};
    int inFront = 0, beyond = 0;
    for (const ViewVertex& v : tri) {
      inFront += v.p.z >= near_;
      beyond += v.p.z > far_;
    }
    // Only a triangle wholly beyond the far plane is dropped; one that straddles it is kept whole.
    if (inFront == 0 || beyond == 3) continue;
    uint32_t base = static_cast<uint32_t>(outVertices.size());
    if (inFront == 3) {
      for (const ViewVertex& v : tri) outVertices.push_back(Project(v));
      outIndices.insert(outIndices.end(), {base, base + 1, base + 2});
      continue;
    }
    // Cut the triangle at the near plane: the part in front has 3 or 4 corners.
    ViewVertex poly[4];
    int m = 0;
    for (int i = 0; i < 3; ++i) {
      const ViewVertex& a = tri[i];
      const ViewVertex& b = tri[(i + 1) % 3];
      bool aIn = a.p.z >= near_, bIn = b.p.z >= near_;
      if (aIn) poly[m++] = a;
      // The edge crosses the plane, so its two z values differ and the divisor is not 0. With near
      // 0.3, a at z 0.1 and b at 0.5, t is 0.5. Colour and uv are cut at the same point.
      if (aIn != bIn) poly[m++] = lerp(a, b, (near_ - a.p.z) / (b.p.z - a.p.z));
    }
    for (int i = 0; i < m; ++i) outVertices.push_back(Project(poly[i]));
    // Fans out from the first corner: four corners give (0, 1, 2) and (0, 2, 3), offset by base
    // because the output may already hold other triangles.
    for (int i = 1; i + 1 < m; ++i) outIndices.insert(outIndices.end(), {base, base + i, base + i + 1});
  }
}

}  // namespace engine
