/*
 * Walks the draw order, appends a quad per visible slot to parallel arrays and hands them to the
 * mesh in one call. Corners pass from attachment to bone to skeleton space, so the bones' world
 * transforms must be current. Slots with no attachment or no alpha left are skipped.
 */
#include "engine/skeleton/SkeletonMesh.h"

#include "engine/render/Mesh.h"

#include <cmath>

namespace engine::skeleton {

bool SkeletonMesh::Build(const Skeleton& skeleton, float scale, Mesh& mesh) {
  vertices_.clear();
  colors_.clear();
  uv_.clear();
  triangles_.clear();
  const SkeletonData& data = skeleton.data();
  const float pageW = static_cast<float>(data.atlasWidth()), pageH = static_cast<float>(data.atlasHeight());
  for (int slotIndex : skeleton.drawOrder()) {
    const Slot& slot = skeleton.slots()[static_cast<size_t>(slotIndex)];
    if (slot.attachment < 0) continue;
    const RegionAttachment& att = data.attachments()[static_cast<size_t>(slot.attachment)];
    const AtlasRegion& region = data.regions()[static_cast<size_t>(att.region)];
    const Bone& bone = skeleton.bones()[static_cast<size_t>(data.slots()[static_cast<size_t>(slotIndex)].bone)];
    Color tint = skeleton.color * slot.color * att.color;
    if (tint.a <= 0) continue;
    // The quad's corners in the bone's space, then in the skeleton's.
    float rad = att.rotation * 0.017453292f;
    float cs = std::cos(rad), sn = std::sin(rad);
    float hw = att.width * att.scaleX / 2, hh = att.height * att.scaleY / 2;
    // Bottom-left, top-left, top-right, bottom-right; the texture coordinates below must keep this
    // order.
    const float corners[4][2] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
    // Offsets the indices to this quad's first vertex: the second quad has base 4 and triangles 4,
    // 5, 6 and 6, 7, 4.
    uint32_t base = static_cast<uint32_t>(vertices_.size());
    for (const auto& c : corners) {
      float lx = att.x + c[0] * cs - c[1] * sn;
      float ly = att.y + c[0] * sn + c[1] * cs;
      float wx = bone.a * lx + bone.b * ly + bone.worldX;
      float wy = bone.c * lx + bone.d * ly + bone.worldY;
      vertices_.push_back({wx * scale, wy * scale, 0});
      colors_.push_back(Color32::From(tint));
    }
    // A region at x 16, 32 wide, on a 64 pixel page spans u 0.25 to 0.75; a page size of 0 gives 0
    // to 1.
    float u0 = pageW > 0 ? region.x / pageW : 0, u1 = pageW > 0 ? (region.x + region.width) / pageW : 1;
    float v0 = pageH > 0 ? region.y / pageH : 0, v1 = pageH > 0 ? (region.y + region.height) / pageH : 1;
    uv_.insert(uv_.end(), {Vector2(u0, v0), Vector2(u0, v1), Vector2(u1, v1), Vector2(u1, v0)});
    triangles_.insert(triangles_.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
  }
  // Assigned even when the arrays are empty, so quads of an earlier build do not linger.
  bool ok = mesh.Assign(vertices_, colors_, uv_, {}, triangles_);
  return ok && !triangles_.empty();
}

}  // namespace engine::skeleton
