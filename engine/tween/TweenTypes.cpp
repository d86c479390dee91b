/*
 * Binds the field names a scene file may use for TweenAnimation to that component's setters, so a
 * loaded value goes through a setter and not straight into a member. The strings are the lookup
 * keys, so renaming one affects scenes that use it.
 */
#include "engine/tween/TweenTypes.h"

#include "engine/core/AssetField.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/tween/TweenAnimation.h"

namespace engine {

void RegisterTweenTypes(ComponentRegistry& r) {
  r.Register<TweenAnimation>()
      .Field("kind", &TweenAnimation::set_kind)
      .Field("endValue", &TweenAnimation::set_endValue)
      .Field("endColor", &TweenAnimation::set_endColor)
      .Field("endFloat", &TweenAnimation::set_endFloat)
      .Field("duration", &TweenAnimation::set_duration)
      .Field("delay", &TweenAnimation::set_delay)
      .Field("easeCode", &TweenAnimation::set_easeCode)
      .Field("loops", &TweenAnimation::set_loops)
      .Field("loopMode", &TweenAnimation::set_loopMode)
      .Field("relative", &TweenAnimation::set_relative)
      .Field("autoPlay", &TweenAnimation::set_autoPlay);
}

}  // namespace engine
