/*
 * Draws a coloured rectangle with a hole where the child "Mask" lies, and decides whether touches
 * in the hole pass through or count as taps. Update compares the hole with lastPos and lastSize
 * and marks the graphic dirty on a change; OnPopulateMesh then reads the hole afresh and builds
 * the frame around it. The raycast filter acts in through mode, while PressInHole, used for press
 * and release in Update, acts in the other, so isThrough selects one of the two paths.
 */
#include "game/ui/widgets/CutOutGraphic.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectUtil.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/VertexHelper.h"
#include "game/scripting/Util.h"

#include <vector>

using engine::Vector2;
using engine::Vector3;

engine::RectTransform* CutOutGraphic::mask() {
  // The child is looked up until it is found and then kept, so callers must handle null while it
  // is missing or has no rect transform.
  if (!_mask && transform()) {
    engine::Transform* t = transform()->Find("Mask");
    if (t && t->isRect()) _mask = static_cast<engine::RectTransform*>(t);
  }
  return _mask.get();
}

engine::Camera* CutOutGraphic::cam() {
  if (!_cam)
    if (engine::GameObject* go = engine::GameObject::FindWithTag("GuiCamera"))
      _cam = go->GetComponent<engine::Camera>();
  return _cam.get();
}

void CutOutGraphic::Awake() { Init(); }

void CutOutGraphic::Init() {
  engine::RectTransform* m = mask();
  if (!m) return;
  lastPos = m->localPosition();
  Vector2 size = m->sizeDelta();
  lastSize = {size.x, size.y, 0};
  m->set_localPosition(lastPos);
  m->set_sizeDelta({lastSize.x, lastSize.y});
}

void CutOutGraphic::OnPopulateMesh(engine::VertexHelper& vh) {
  engine::Graphic::OnPopulateMesh(vh);
  engine::RectTransform* m = mask();
  // With the hole's object switched off, the plain quad from the base class stays and nothing is
  // cut out.
  if (!m || !m->gameObject()->activeSelf()) return;
  std::vector<engine::UIVertex> quad;
  vh.GetUIVertexStream(quad);
  // The stream holds two triangles: 0 to 2 are bottom left, top left and top right, and 4 is
  // bottom right. Fewer than six vertices leave no quad to cut.
  if (quad.size() < 6) return;
  const engine::Rect r = rectTransform()->rect();
  const engine::Rect h = m->rect();
  const Vector3 p = m->localPosition();
  const float hx0 = p.x + h.xMin(), hx1 = p.x + h.xMin() + h.width;
  const float hy0 = p.y + h.yMin(), hy1 = p.y + h.yMin() + h.height;
  const float top = quad[1].position.y, bottom = quad[4].position.y;
  auto u = [&](float x) { return r.width != 0 ? (x - r.x) / r.width : 0; };
  auto v = [&](float y) { return r.height != 0 ? (y - r.y) / r.height : 0; };
  const engine::Color32 c = engine::Color32::From(color());
  // Vertices 0, 1, 4 and 5 are the outer corners, 2, 3, 6 and 7 project the hole's sides onto the
  // top and bottom edges, and 8 to 11 are the hole's own corners.
  const Vector3 pos[12] = {quad[0].position, quad[1].position, {hx0, top, 0},    {hx1, top, 0},
                           quad[2].position, quad[4].position, {hx1, bottom, 0}, {hx0, bottom, 0},
                           {hx0, hy0, 0},    {hx0, hy1, 0},    {hx1, hy1, 0},    {hx1, hy0, 0}};
  const Vector2 uv[12] = {{0, 0},           {0, 1},           {u(hx0), 1},      {u(hx1), 1},
                          {1, 1},           {1, 0},           {u(hx1), 0},      {u(hx0), 0},
                          {u(hx0), v(hy0)}, {u(hx0), v(hy1)}, {u(hx1), v(hy1)}, {u(hx1), v(hy0)}};
  vh.Clear();
  for (int i = 0; i < 12; ++i) vh.AddVert(pos[i], c, uv[i]);
  // Each pair of triangles fills one strip, in the order left of the hole, above it, right of it
  // and below it.
  const int tris[8][3] = {{0, 1, 2}, {2, 7, 0}, {9, 2, 3}, {3, 10, 9}, {6, 3, 4}, {4, 5, 6}, {7, 8, 11}, {11, 6, 7}};
  for (const auto& t : tris) vh.AddTriangle(t[0], t[1], t[2]);
}

bool CutOutGraphic::IsPointInMask(Vector2 local) {
  engine::RectTransform* m = mask();
  if (!m) return false;
  Vector2 a = m->anchoredPosition();
  engine::Rect r = m->rect();
  // The anchored position serves as the hole's centre: at x = 50 with a width of 100 the hole
  // spans 0 to 100, both ends included.
  return a.x - r.width * 0.5f <= local.x && local.x <= a.x + r.width * 0.5f && a.y - r.height * 0.5f <= local.y &&
         local.y <= a.y + r.height * 0.5f;
}

bool CutOutGraphic::IsRaycastLocationValid(Vector2 screenPoint, engine::Camera* eventCamera) {
  engine::RectTransform* m = mask();
  // False inside the hole makes this graphic miss the touch, so that it can reach what lies
  // underneath.
  if (m && m->gameObject()->activeInHierarchy() && isThrough)
    return !engine::RectUtil::RectangleContainsScreenPoint(m, screenPoint, eventCamera);
  return true;
}

bool CutOutGraphic::PressInHole(Vector2 screen) {
  engine::RectTransform* m = mask();
  if (!m || !m->gameObject()->activeInHierarchy() || isThrough) return false;
  Vector2 local;
  if (!engine::RectUtil::ScreenPointToLocalPointInRectangle(rectTransform(), screen, cam(), local)) return false;
  return IsPointInMask(local);
}

void CutOutGraphic::Update() {
  if (engine::RectTransform* m = mask()) {
    Vector3 p = m->localPosition();
    Vector2 s = m->sizeDelta();
    // When position and size change in one frame, the size is recorded on the next one. The first
    // rebuild already draws both, as the mesh reads the live values.
    if (p.x != lastPos.x || p.y != lastPos.y || p.z != lastPos.z) {
      lastPos = p;
      SetAllDirty();
    } else if (s.x != lastSize.x || s.y != lastSize.y) {
      lastSize = {s.x, s.y, 0};
      SetAllDirty();
    }
  }
  if (engine::UiInput::pointerDownThisFrame()) {
    Vector2 screen = engine::UiInput::pointerPosition();
    // The result is stored even when false, so a press outside the hole clears an earlier press
    // inside it.
    maskMouseDownNotThrough = PressInHole(screen);
    if (maskMouseDownNotThrough) maskMouseDownPosNotThrough = {screen.x, screen.y, 0};
  }
  if (engine::UiInput::pointerUpThisFrame()) {
    Vector2 screen = engine::UiInput::pointerPosition();
    maskMouseUpNotThrough = PressInHole(screen);
    if (maskMouseUpNotThrough) maskMouseUpPosNotThrough = {screen.x, screen.y, 0};
    // The distance is in screen pixels: a press at (100, 100) released at (103, 104) is exactly 5
    // away and still counts as a tap.
    if (maskMouseDownNotThrough && maskMouseUpNotThrough &&
        Vector3::Distance(maskMouseDownPosNotThrough, maskMouseUpPosNotThrough) <= 5)
      LuaFramework::Util::CallMethod("NewbieExPanel", "OnClickMaskNotThrough");
  }
}

void CutOutGraphic::SetMaskPosAndSizeDelta(float x, float y, float xSize, float ySize, float duration) {
  engine::RectTransform* m = mask();
  if (!m) return;
  if (duration <= 0) {
    // A running animation would overwrite the values set below, so it is stopped first.
    engine::TweenManager::Current().StopByTarget(m, false);
    m->set_localPosition({x, y, 0});
    m->set_sizeDelta({xSize, ySize});
    // Recording the new values here keeps the next Update from seeing a change and rebuilding
    // again.
    lastPos = {x, y, 0};
    lastSize = {xSize, ySize, 0};
    SetAllDirty();
    return;
  }
  // While the animations run, Update notices the changed values and has the mesh rebuilt.
  engine::Tweens::MoveLocal(m, {x, y, 0}, duration);
  engine::Tweens::SizeDelta(m, {xSize, ySize}, duration);
}

void CutOutGraphic::ResetMaskSizeZero() {
  if (engine::RectTransform* m = mask()) m->set_sizeDelta({0, 0});
}
