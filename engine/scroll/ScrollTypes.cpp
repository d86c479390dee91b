/*
 * Maps scene field names to setters of the scroll cell and the list, so loaded values are applied
 * through those setters.
 */
#include "engine/scroll/ScrollTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/scroll/ScrollList.h"

namespace engine {

void RegisterScrollTypes(ComponentRegistry& r) {
  r.Register<ScrollCell>().Field("cellIdentifier", &ScrollCell::set_cellIdentifier);
  // Public settings not named here, such as snapVelocityThreshold, keep their in-class defaults
  // unless code assigns them.
  r.Register<ScrollList>()
      .Field("scrollDirection", &ScrollList::set_scrollDirection)
      .Field("spacing", &ScrollList::set_spacing)
      .Field("padding", &ScrollList::set_padding)
      .Field("lookAheadBefore", &ScrollList::set_lookAheadBefore)
      .Field("lookAheadAfter", &ScrollList::set_lookAheadAfter)
      .Field("snapping", &ScrollList::set_snapping)
      .Field("snapTweenType", &ScrollList::set_snapTweenType)
      .Field("snapTweenTime", &ScrollList::set_snapTweenTime);
}

}  // namespace engine
