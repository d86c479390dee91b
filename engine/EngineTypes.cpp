#include "engine/EngineTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/media/MediaTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/UiTypes.h"

namespace engine {

void RegisterEngineTypes() {
  static const bool registered = [] {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    RegisterRenderTypes(registry);
    RegisterMediaTypes(registry);
    RegisterUiTypes(registry);
    RegisterTweenTypes(registry);
    return true;
  }();
  (void)registered;
}

}  // namespace engine
