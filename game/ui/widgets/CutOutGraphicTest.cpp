/*
 * Fills a stretched rectangle except for two movable holes and lets touches in them pass. Awake
 * sets up the holes and records their placement; Update compares them with that record, refreshes
 * m_layout and requests a new mesh when one has moved or been resized. OnPopulateMesh writes the
 * holes' edges to pos as x0, x1, y0, y1, left hole first, and draws the cells of a grid that lie
 * outside both. The raycast filter reads the holes directly and does not depend on the mesh.
 */
#include "game/ui/widgets/CutOutGraphicTest.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectUtil.h"
#include "engine/ui/VertexHelper.h"

#include <algorithm>
#include <cmath>

using engine::Vector2;
using engine::Vector3;

namespace {
// The engine's vector equality: a squared difference below this is equal.
constexpr float kEqual = 9.99999944e-11f;
// Comparing squares avoids a square root; differences below about 0.00001 units count as equal.
bool Same(Vector3 a, Vector3 b) {
  Vector3 d{a.x - b.x, a.y - b.y, a.z - b.z};
  return d.x * d.x + d.y * d.y + d.z * d.z < kEqual;
}
bool Same(Vector2 a, Vector2 b) {
  Vector2 d{a.x - b.x, a.y - b.y};
  return d.x * d.x + d.y * d.y < kEqual;
}
}  // namespace

// A child that already exists is reused but loses its size as well, so the holes must be sized
// after Awake.
engine::RectTransform* CutOutGraphicTest::Hole(const char* name) {
  engine::Transform* t = transform()->Find(name);
  engine::GameObject* go = t ? t->gameObject() : engine::GameObject::Create(name, transform());
  engine::RectTransform* rt = engine::EnsureRectTransform(go);
  // Both anchors sit at the parent's centre, so sizeDelta is the hole's full size whatever the
  // parent measures.
  rt->set_anchorMin({0.5f, 0.5f});
  rt->set_anchorMax({0.5f, 0.5f});
  rt->set_sizeDelta({0, 0});
  rt->set_localScale({1, 1, 0});
  return rt;
}

void CutOutGraphicTest::Awake() {
  engine::RectTransform* own = rectTransform();
  if (!own) return;
  own->set_anchorMin({0, 0});
  own->set_anchorMax({1, 1});
  own->set_sizeDelta({0, 0});
  own->set_localScale({1, 1, 1});
  m_one = Hole("Mask01");
  m_two = Hole("Mask02");
  // Recorded last, so that the first Update does not take the setup itself for a change.
  Record();
}

void CutOutGraphicTest::Record() {
  if (m_one) {
    m_onePos = m_one->localPosition();
    m_oneSize = m_one->sizeDelta();
  }
  if (m_two) {
    m_twoPos = m_two->localPosition();
    m_twoSize = m_two->sizeDelta();
  }
}

void CutOutGraphicTest::Update() {
  if (!m_one && !m_two) return;
  if (m_one && m_two) {
    // Hole one at (10, 0) and hole two at (0, 5) give 1 + 2 = 3. Equal positions give 2, as the x
    // test includes equality.
    m_layout = (m_one->localPosition().y < m_two->localPosition().y ? 1 : 0) +
               (m_one->localPosition().x >= m_two->localPosition().x ? 2 : 0);
  }
  // The comparison is with the last recorded placement, not the last frame, so a slow drift adds
  // up until it is large enough to trigger a rebuild.
  bool changed = (m_one && (!Same(m_one->localPosition(), m_onePos) || !Same(m_one->sizeDelta(), m_oneSize))) ||
                 (m_two && (!Same(m_two->localPosition(), m_twoPos) || !Same(m_two->sizeDelta(), m_twoSize)));
  if (changed) {
    Record();
    SetVerticesDirty();
  }
}

bool CutOutGraphicTest::JudgeOverlap() {
  if (!m_one || !m_two) return isOverlap = false;
  tempX = std::fabs(m_one->localPosition().x - m_two->localPosition().x);
  tempY = std::fabs(m_one->localPosition().y - m_two->localPosition().y);
  // With centred pivots xMax is half the width: holes 100 and 60 wide overlap in x when their
  // centres are less than 50 + 30 = 80 apart. Holes that just touch do not overlap.
  isOverlap =
      tempX < m_one->rect().xMax() + m_two->rect().xMax() && tempY < m_one->rect().yMax() + m_two->rect().yMax();
  return isOverlap;
}

void CutOutGraphicTest::OnPopulateMesh(engine::VertexHelper& vh) {
  engine::Graphic::OnPopulateMesh(vh);
  if (!m_one && !m_two) return;
  verts.clear();
  vh.GetUIVertexStream(verts);
  if (verts.size() < 6) return;
  JudgeOverlap();
  // Value 2 in m_layout means hole one is not left of hole two, so hole two comes first.
  engine::RectTransform* left = (m_layout & 2) ? m_two.get() : m_one.get();
  engine::RectTransform* right = left == m_one.get() ? m_two.get() : m_one.get();
  auto edges = [](engine::RectTransform* h, float* out) {
    if (!h) {
      // A missing hole still fills its four slots, which keeps the right hole's edges at offset 4.
      out[0] = out[1] = out[2] = out[3] = 0;
      return;
    }
    Vector3 p = h->localPosition();
    engine::Rect r = h->rect();
    out[0] = p.x + r.xMin();
    out[1] = p.x + r.xMin() + r.width;
    out[2] = p.y + r.yMin();
    out[3] = p.y + r.yMin() + r.height;
  };
  edges(left, pos.data());
  edges(right, pos.data() + 4);

  const Vector3 bl = verts[0].position, tr = verts[2].position;
  const engine::Color32 c = engine::Color32::From(color());
  vh.Clear();
  // 0-3: the base corners; 4-11: the holes' corners (left hole first).
  for (int k : {0, 1, 2, 4}) vh.AddVert(verts[k].position, c, {0, 0});
  for (int h = 0; h < 2; ++h) {
    const float* e = pos.data() + 4 * h;
    vh.AddVert({e[0], e[2], 0}, c, {0, 0});
    vh.AddVert({e[0], e[3], 0}, c, {0, 0});
    vh.AddVert({e[1], e[3], 0}, c, {0, 0});
    vh.AddVert({e[1], e[2], 0}, c, {0, 0});
  }
  // The rest of the rectangle: a grid over every hole edge inside it, each
  // cell outside both holes drawn as two triangles. This covers the
  // rectangle minus the holes exactly, for every placement and overlap.
  std::vector<float> xs{bl.x, tr.x}, ys{bl.y, tr.y};
  const engine::RectTransform* holes[2] = {left, right};
  for (int h = 0; h < 2; ++h) {
    if (!holes[h]) continue;
    const float* e = pos.data() + 4 * h;
    for (int k = 0; k < 2; ++k) {
      // An edge on or beyond the border adds no grid line, which keeps the grid within the
      // rectangle; inHole still tests against the full hole.
      if (e[k] > bl.x && e[k] < tr.x) xs.push_back(e[k]);
      if (e[2 + k] > bl.y && e[2 + k] < tr.y) ys.push_back(e[2 + k]);
    }
  }
  std::sort(xs.begin(), xs.end());
  // Edges shared by both holes would give cells of zero width. Sorting must come first, because
  // unique drops just neighbouring duplicates.
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  auto inHole = [&](float x, float y) {
    for (int h = 0; h < 2; ++h) {
      if (!holes[h]) continue;
      const float* e = pos.data() + 4 * h;
      if (x > e[0] && x < e[1] && y > e[2] && y < e[3]) return true;
    }
    return false;
  };
  // The grid's vertices follow the 4 corners and 8 hole vertices, so triangle indexes must be
  // offset by their count, 12 here.
  const int base = vh.currentVertCount();
  const int nx = static_cast<int>(xs.size()), ny = static_cast<int>(ys.size());
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) vh.AddVert({xs[i], ys[j], 0}, c, {0, 0});
  for (int j = 0; j + 1 < ny; ++j) {
    for (int i = 0; i + 1 < nx; ++i) {
      // Grid lines run along the hole edges, so a cell is wholly inside or outside a hole and its
      // centre decides for all of it. One hole in the middle gives 3 x 3 cells, of which 8 are
      // drawn.
      if (inHole((xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2)) continue;
      // Vertices are stored row by row: with base 12, nx 4, j 1 and i 2, a is 18, its right
      // neighbour d 19, and b and e above them 22 and 23.
      int a = base + j * nx + i, b = a + nx, d = a + 1, e = b + 1;
      vh.AddTriangle(a, b, e);
      vh.AddTriangle(e, d, a);
    }
  }
}

bool CutOutGraphicTest::IsRaycastLocationValid(Vector2 screenPoint, engine::Camera* eventCamera) {
  // The holes are scaled flat (z = 0), so they are tested in this graphic's
  // plane: the point against each hole's rectangle at its local position.
  Vector2 local;
  // A point that cannot be projected onto the graphic's plane is in no hole, so the touch stays
  // blocked.
  if (!engine::RectUtil::ScreenPointToLocalPointInRectangle(rectTransform(), screenPoint, eventCamera, local))
    return true;
  for (const engine::RectTransform* h : {m_one.get(), m_two.get()}) {
    if (!h) continue;
    Vector3 p = h->localPosition();
    engine::Rect r = h->rect();
    // Edges count as inside here, unlike in inHole.
    if (local.x >= p.x + r.xMin() && local.x <= p.x + r.xMax() && local.y >= p.y + r.yMin() &&
        local.y <= p.y + r.yMax())
      return false;
  }
  return true;
}
