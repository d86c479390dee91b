#pragma once
// LuaTools: the transform and UI manipulations scripts do most, one call each.
// Every operation checks its target first; a missing one logs the operation's
// fixed line and reading operations return zeros (or absent, -1). Vectors go
// in as separate components and come back as several results. Main thread only.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"

#include <string>
#include <tuple>

namespace LuaFramework {

class LuaTools {
 public:
  using Xyz = std::tuple<float, float, float>;
  using Xy = std::tuple<float, float>;

  static engine::Transform* GetPeer(engine::Transform* tr, const std::string& subNode);
  static engine::Transform* GetAncestor(engine::Transform* tr, int grade);
  static engine::Transform* GetAncestor(engine::GameObject* go, int grade);
  static int GetAncestorSiblingIndex(engine::Transform* tr, int grade);
  static int GetAncestorSiblingIndex(engine::GameObject* go, int grade);
  static void SetActive(engine::GameObject* go, bool active);
  static engine::Vector2 GetTextPreferredSize(engine::Transform* tr, const std::string& str, float width, float scale);

  static void SetLocalPosition(engine::Transform* tr, float x, float y, float z);
  static Xyz GetLocalPosition(engine::Transform* tr);
  static void SetPosition(engine::Transform* tr, float x, float y, float z);
  static Xyz GetPosition(engine::Transform* tr);
  static void SetSizeDelta(engine::Transform* rt, float width, float height);
  static Xy GetSizeDelta(engine::Transform* rt);
  // The rectangle's actual size, whatever its anchors.
  static void SetSize(engine::Transform* rt, float width, float height);
  static void SetAnchoredPosition(engine::Transform* rt, float x, float y);
  static Xy GetAnchoredPosition(engine::Transform* rt);
  static Xy GetRectSize(engine::Transform* rt);
  static void SetLocalScale(engine::Transform* tr, float x, float y, float z);
  static Xyz GetLocalScale(engine::Transform* tr);
  static void SetLocalPosAndScale(engine::Transform* tr, engine::Vector3 pos, engine::Vector3 scale);
  static void SetWorldPosAndScale(engine::Transform* tr, engine::Vector3 pos, engine::Vector3 scale);
  static void SetParent(engine::Transform* tr, engine::Transform* parent, engine::Vector3 pos, engine::Vector3 scale);
  static void DestroyChild(engine::Transform* tr);
  static void ChangeLayer(engine::Transform* root, int layer);

  static void Gray(engine::GameObject* go, bool isGray, bool deep);
  static void CancelClick(engine::GameObject* go, bool canClick);
  static void GrayAndCancelClick(engine::GameObject* go, bool isGray, bool canClick, bool isRecursive);
  static engine::Vector2 GetContSizeImmediate(engine::Transform* tr);
};

}  // namespace LuaFramework
