/*
 * Passes the one shared component registry to each engine layer in turn, so that a single call
 * makes all their component types known.
 */
#include "engine/EngineTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/media/MediaTypes.h"
#include "engine/particles/ParticleTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/scroll/ScrollTypes.h"
#include "engine/skeleton/SkeletonTypes.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/UiTypes.h"

namespace engine {

// The work hangs on a function-local static: the first call runs the lambda, and later or
// concurrent calls find it done.
void RegisterEngineTypes() {
  static const bool registered = [] {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    RegisterRenderTypes(registry);
    RegisterMediaTypes(registry);
    RegisterUiTypes(registry);
    RegisterTweenTypes(registry);
    RegisterScrollTypes(registry);
    RegisterParticleTypes(registry);
    RegisterSkeletonTypes(registry);
    return true;
  }();
  (void)registered;
}

}  // namespace engine
