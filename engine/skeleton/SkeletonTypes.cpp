#include "engine/skeleton/SkeletonTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"

#include <stdexcept>
#include <string>

namespace engine {

void RegisterSkeletonTypes(ComponentRegistry& r) {
  using skeleton::SkeletonAnimation;
  using skeleton::SkeletonData;
  // The skeleton comes inline, as the document SkeletonData reads (an object,
  // or its text); one that does not parse is a bad value and leaves none.
  r.Register<SkeletonAnimation>()
      .Field("skeletonData",
             [](Component& c, const nlohmann::json& j, SceneContext&) {
               std::string error;
               auto data = SkeletonData::Parse(j.is_string() ? j.get<std::string>() : j.dump(), &error);
               if (!data) throw std::invalid_argument(error);
               static_cast<SkeletonAnimation&>(c).Initialize(std::move(data));
             })
      .Field("startingAnimation", &SkeletonAnimation::startingAnimation)
      .Field("loop", &SkeletonAnimation::loop)
      .Field("timeScale", &SkeletonAnimation::timeScale)
      .Field("scale", &SkeletonAnimation::scale)
      .Field("color", &SkeletonAnimation::set_color);
}

}  // namespace engine
