/*
 * Changes the look and the click state of a UI element together, swapping the material on its
 * graphics and then disabling either a button or a raycast target.
 */
#include "game/ui/components/UiGray.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/framework/AppFacade.h"
#include "game/framework/ManagerName.h"
#include "game/resources/ResourceManager.h"

namespace LuaFramework {

engine::Material* UiGray::GrayMaterial() {
  if (!AppFacade::HasInstance()) return nullptr;
  auto* res = AppFacade::Instance().GetManager<ResourceManager>(ManagerName::Resource);
  return res ? res->LoadAssetSyncFromBundle<engine::Material>("sharemats", "Gray") : nullptr;
}

void UiGray::GrayAndCancelClick(engine::GameObject* go, bool isGray, bool canClick, bool isRecursive,
                                bool includeInactive) {
  if (!go) return;
  // Null stands for the default material, so when the grey one cannot be had the graphics lose any
  // custom material but the click state is still applied.
  engine::Material* material = isGray ? GrayMaterial() : nullptr;
  if (isRecursive) {
    std::vector<engine::Graphic*> graphics = go->GetComponentsInChildren<engine::Graphic>(includeInactive);
    for (engine::Graphic* g : graphics) g->set_material(material);
    // The search skips inactive children whatever includeInactive says; a button found here leaves
    // the raycast targets untouched.
    if (auto* button = go->GetComponentInChildren<engine::Button>(false)) {
      button->set_interactable(canClick);
      return;
    }
    if (!graphics.empty()) graphics.front()->set_raycastTarget(canClick);
    return;
  }
  auto* graphic = go->GetComponent<engine::Graphic>();
  if (!graphic) {
    // Leaves before the button is looked at, so its interactable state stays as it was.
    engine::Log::Error("GrayAndCancelClick Exception, not found colorable graphic");
    return;
  }
  graphic->set_material(material);
  if (auto* button = go->GetComponent<engine::Button>())
    button->set_interactable(canClick);
  else
    graphic->set_raycastTarget(canClick);
}

}  // namespace LuaFramework
