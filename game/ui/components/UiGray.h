#pragma once
// Greying out and disabling UI elements, shared by the script helpers. The grey
// material is "Gray" of the bundle "sharemats", which must already be loaded.

#include "engine/core/GameObject.h"

namespace engine {
class Material;
}

namespace LuaFramework {

class UiGray {
 public:
  // The grey material, or null when the resource manager or the bundle is missing.
  static engine::Material* GrayMaterial();
  // Sets the grey material (isGray) or the default one on go's graphics and the
  // click state to canClick. Recursive: every graphic of go and its children
  // (inactive ones too unless activeOnly), then the first button found (go or an
  // active child), else the first graphic's raycast target. Not recursive: go's
  // own graphic ("GrayAndCancelClick Exception, not found colorable graphic"
  // without one), then go's button, else that graphic's raycast target.
  static void GrayAndCancelClick(engine::GameObject* go, bool isGray, bool canClick, bool isRecursive,
                                 bool includeInactive = true);
};

}  // namespace LuaFramework
