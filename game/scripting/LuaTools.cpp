/*
 * Carries out single transform and UI operations for scripts, holding no state between calls. A
 * typical operation tests its target through Check, which logs a fixed line, and then either acts
 * or returns a neutral value. Operations on sizes and anchors first narrow the Transform with
 * Rect, so a plain Transform is treated like a missing one. The overloads taking a GameObject
 * forward to the Transform ones, which do the logging. DestroyChild, ChangeLayer and Gray are the
 * quiet ones: a null target returns without a log line.
 */
#include "game/scripting/LuaTools.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/components/ContentImmediate.h"
#include "game/ui/components/UiGray.h"

#include <algorithm>
#include <cmath>

namespace LuaFramework {
namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// Logs line and returns false when t is absent.
bool Check(const void* t, const char* line) {
  if (t) return true;
  engine::Log::Error(line);
  return false;
}

// Null for a null t as well as for a Transform that is no RectTransform, so one Check afterwards
// covers both cases.
RectTransform* Rect(Transform* t) { return dynamic_cast<RectTransform*>(t); }

}  // namespace

// Searches from the parent, so the path subNode is relative to it and can also lead back to tr
// itself. A tr without a parent gives null, and nothing is logged for that.
Transform* LuaTools::GetPeer(Transform* tr, const std::string& subNode) {
  if (!Check(tr, "LuaTools.GetPeer Exception, expected transform is null")) return nullptr;
  Transform* parent = tr->parent();
  return parent ? parent->Find(subNode) : nullptr;
}

Transform* LuaTools::GetAncestor(Transform* tr, int grade) {
  if (!Check(tr, "LuaTools.GeAncestor Exception, expected transform is null")) return nullptr;
  // Climbs one parent per grade: 0 or a negative grade returns tr itself, 2 the grandparent.
  // Climbing past the root ends the loop with null and no log line.
  for (int i = 0; i < grade && tr; ++i) tr = tr->parent();
  return tr;
}

Transform* LuaTools::GetAncestor(GameObject* go, int grade) {
  return GetAncestor(go ? go->transform() : nullptr, grade);
}

int LuaTools::GetAncestorSiblingIndex(Transform* tr, int grade) {
  Transform* a = GetAncestor(tr, grade);
  // -1 stands for both a missing tr and a grade that climbs past the root; only the first is
  // logged.
  return a ? a->GetSiblingIndex() : -1;
}

int LuaTools::GetAncestorSiblingIndex(GameObject* go, int grade) {
  return GetAncestorSiblingIndex(go ? go->transform() : nullptr, grade);
}

void LuaTools::SetActive(GameObject* go, bool active) {
  if (!Check(go, "LuaTools.SetActive Exception, expected gameObject is null")) return;
  // Compares the object's own flag, not whether its parents are active, and skips the call when
  // that flag already has the wanted value.
  if (go->activeSelf() != active) go->SetActive(active);
}

// Measures str with the settings of the Text on tr, without changing the text it shows. The width
// is measured first with zero extents, then the height with the extents set to width, so that
// wrapping can count. Both are divided by scale: a generated width of 300 at scale 2 becomes 150,
// and with width 100 it is then cut to 100.
Vector2 LuaTools::GetTextPreferredSize(Transform* tr, const std::string& str, float width, float scale) {
  auto* text = tr ? tr->gameObject()->GetComponent<engine::Text>() : nullptr;
  if (!text) {
    engine::Log::Error("LuaTools.GetTextPreferredSize Exception, not found 'Text' component");
    return {};
  }
  engine::TextGenerationSettings settings = text->GetGenerationSettings(Vector2(0, 0));
  // A scale of about zero leaves the scaleFactor the Text supplied; the divisor below is then 1.
  if (std::fabs(scale) > 1e-6f) settings.scaleFactor = scale;
  engine::TextGenerator& generator = text->cachedTextGeneratorForLayout();
  float w = generator.GetPreferredWidth(str, settings);
  settings.generationExtents = Vector2(width, 0);
  float h = generator.GetPreferredHeight(str, settings);
  // A zero scale asks for no scaling: dividing by it would hand scripts infinities.
  float divisor = std::fabs(scale) > 1e-6f ? scale : 1.0f;
  w /= divisor;
  // A width of zero or less means no upper limit. The test also keeps the clamp's bounds in order,
  // which std::clamp requires.
  if (width > 0) w = std::clamp(w, 0.0f, width);
  return {w, h / divisor};
}

void LuaTools::SetLocalPosition(Transform* tr, float x, float y, float z) {
  if (Check(tr, "LuaTools.SetLocalPosition Exception, expected transform is null"))
    tr->set_localPosition(Vector3(x, y, z));
}

LuaTools::Xyz LuaTools::GetLocalPosition(Transform* tr) {
  if (!Check(tr, "LuaTools.GetLocalPosition Exception, expected transform is null")) return {0.f, 0.f, 0.f};
  Vector3 p = tr->localPosition();
  return {p.x, p.y, p.z};
}

void LuaTools::SetPosition(Transform* tr, float x, float y, float z) {
  if (Check(tr, "LuaTools.SetPosition Exception, expected transform is null")) tr->set_position(Vector3(x, y, z));
}

LuaTools::Xyz LuaTools::GetPosition(Transform* tr) {
  if (!Check(tr, "LuaTools.GetPosition Exception, expected transform is null")) return {0.f, 0.f, 0.f};
  Vector3 p = tr->position();
  return {p.x, p.y, p.z};
}

void LuaTools::SetSizeDelta(Transform* rt, float width, float height) {
  if (RectTransform* r = Rect(rt); Check(r, "LuaTools.SetSizeDelta Exception, expected rectTransform is null"))
    r->set_sizeDelta(Vector2(width, height));
}

LuaTools::Xy LuaTools::GetSizeDelta(Transform* rt) {
  RectTransform* r = Rect(rt);
  if (!Check(r, "LuaTools.GetSizeDelta Exception, expected rectTransform is null")) return {0.f, 0.f};
  return {r->sizeDelta().x, r->sizeDelta().y};
}

// Solves for the sizeDelta that yields the wanted size, since a rectangle's size is its sizeDelta
// plus the parent's size times the anchor spread. With a parent 800 wide and anchors from 0 to 1,
// a width of 300 needs 300 - 800 * 1 = -500. With both anchors at one point the spread is 0 and
// sizeDelta is the size itself.
void LuaTools::SetSize(Transform* rt, float width, float height) {
  RectTransform* r = Rect(rt);
  if (!Check(r, "LuaTools.SetSize Exception, expected rectTransform is null")) return;
  Vector2 parent;
  if (RectTransform* p = Rect(r->parent())) parent = Vector2(p->rect().width, p->rect().height);
  Vector2 spread = r->anchorMax() - r->anchorMin();
  r->set_sizeDelta(Vector2(width - parent.x * spread.x, height - parent.y * spread.y));
}

void LuaTools::SetAnchoredPosition(Transform* rt, float x, float y) {
  if (RectTransform* r = Rect(rt); Check(r, "LuaTools.SetAnchoredPosition Exception, expected transform is null"))
    r->set_anchoredPosition(Vector2(x, y));
}

LuaTools::Xy LuaTools::GetAnchoredPosition(Transform* rt) {
  RectTransform* r = Rect(rt);
  if (!Check(r, "LuaTools.GetAnchoredPosition Exception, expected transform is null")) return {0.f, 0.f};
  return {r->anchoredPosition().x, r->anchoredPosition().y};
}

// Reads the resulting rectangle, which differs from sizeDelta when the anchors are apart: a
// sizeDelta of -500 stretched over a parent 800 wide reads 300 here.
LuaTools::Xy LuaTools::GetRectSize(Transform* rt) {
  RectTransform* r = Rect(rt);
  if (!Check(r, "LuaTools.GetRect Exception, expected rectTransform is null")) return {0.f, 0.f};
  return {r->rect().width, r->rect().height};
}

void LuaTools::SetLocalScale(Transform* tr, float x, float y, float z) {
  if (Check(tr, "LuaTools.SetScale Exception, expected transform is null")) tr->set_localScale(Vector3(x, y, z));
}

LuaTools::Xyz LuaTools::GetLocalScale(Transform* tr) {
  if (!Check(tr, "LuaTools.GetScale Exception, expected transform is null")) return {0.f, 0.f, 0.f};
  Vector3 s = tr->localScale();
  return {s.x, s.y, s.z};
}

void LuaTools::SetLocalPosAndScale(Transform* tr, Vector3 pos, Vector3 scale) {
  if (!Check(tr, "LuaTools.SetLocalPosAndScale Exception, expected transform is null")) return;
  tr->set_localPosition(pos);
  tr->set_localScale(scale);
}

// Only the position is in world space; scale is set as the local scale, just as in
// SetLocalPosAndScale.
void LuaTools::SetWorldPosAndScale(Transform* tr, Vector3 pos, Vector3 scale) {
  if (!Check(tr, "LuaTools.SetWorldPosAndScale Exception, expected transform is null")) return;
  tr->set_position(pos);
  tr->set_localScale(scale);
}

void LuaTools::SetParent(Transform* tr, Transform* parent, Vector3 pos, Vector3 scale) {
  if (!tr || !parent) {
    engine::Log::Error("LuaTools.SetParent Exception, expected transform is null");
    return;
  }
  // Reparenting has to come first, because pos and scale are local values relative to the new
  // parent. The rotation is not set here and stays as SetParent leaves it.
  tr->SetParent(parent, true);
  tr->set_localPosition(pos);
  tr->set_localScale(scale);
}

void LuaTools::DestroyChild(Transform* tr) {
  if (!tr) return;
  // Runs from the last child down, so the indices still to be visited stay valid even if a child
  // leaves the list as soon as it is destroyed.
  for (int i = tr->childCount() - 1; i >= 0; --i) engine::Object::Destroy(tr->GetChild(i)->gameObject());
}

// Sets the layer on root and then on its whole subtree, one recursion level per level of the
// hierarchy.
void LuaTools::ChangeLayer(Transform* root, int layer) {
  if (!root) return;
  root->gameObject()->set_layer(layer);
  for (int i = 0; i < root->childCount(); ++i) ChangeLayer(root->GetChild(i), layer);
}

void LuaTools::Gray(GameObject* go, bool isGray, bool deep) {
  if (!go) return;
  // A null material takes the grey one off again. A custom material a Graphic had before greying
  // is not remembered, so it does not come back.
  engine::Material* material = isGray ? UiGray::GrayMaterial() : nullptr;
  if (!deep) {
    if (auto* g = go->GetComponent<engine::Graphic>()) g->set_material(material);
    return;
  }
  for (engine::Graphic* g : go->GetComponentsInChildren<engine::Graphic>(false)) g->set_material(material);
}

// Despite the name, canClick true enables clicking and false disables it. A Button is preferred;
// only without one is the Graphic's raycast target switched, so a Graphic beside a Button keeps
// its setting.
void LuaTools::CancelClick(GameObject* go, bool canClick) {
  if (!go) {
    engine::Log::Error("LuaTools.CancelClick Exception, not found clickable component");
    return;
  }
  if (auto* b = go->GetComponent<engine::Button>()) {
    b->set_interactable(canClick);
  } else if (auto* g = go->GetComponent<engine::Graphic>()) {
    g->set_raycastTarget(canClick);
  } else {
    engine::Log::Error("LuaTools.CancelClick Exception, not found clickable component");
  }
}

void LuaTools::GrayAndCancelClick(GameObject* go, bool isGray, bool canClick, bool isRecursive) {
  // Here only the active part of the tree is greyed.
  UiGray::GrayAndCancelClick(go, isGray, canClick, isRecursive, false);
}

// The leading :: picks the global ContentImmediate. A null tr is passed on without a check or log
// line here.
Vector2 LuaTools::GetContSizeImmediate(Transform* tr) { return ::ContentImmediate::SizeOf(tr); }

}  // namespace LuaFramework
