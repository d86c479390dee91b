/*
 * Exposes ScrollRect to scripts with its content and viewport, its movement settings, the scroll
 * position in normalized form and the onValueChanged event.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/script/bind/ScriptEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine::script {

void BindScrollRect(ScriptVM& vm) {
  using S = ScrollRect;
  // The movement settings and velocity are plain fields, while position writes go through setters.
  // A handler of onValueChanged that sets normalizedPosition fires the event again, so it needs a
  // condition that ends the loop. As 0 is the bottom, a list scrolled to its top has a
  // verticalNormalizedPosition of 1, not 0. dragging can only be read.
  vm.Class<S>("Engine.ScrollRect")
      .Doc("A scrolling UI area; onValueChanged fires with the normalized position.")
      .Base<Behaviour>()
      .Property("content", &S::content, &S::set_content)
      .Property("viewport", &S::viewport, &S::set_viewport)
      .Field("horizontal", &S::horizontal)
      .Field("vertical", &S::vertical)
      .Field("movementType", &S::movementType)
      .Field("elasticity", &S::elasticity)
      .Field("inertia", &S::inertia)
      .Field("decelerationRate", &S::decelerationRate)
      .Field("scrollSensitivity", &S::scrollSensitivity)
      .Field("velocity", &S::velocity)
      .Property("normalizedPosition", &S::normalizedPosition, &S::set_normalizedPosition)
      .Doc("(0, 0) bottom-left to (1, 1) top-right of the content; fires onValueChanged.")
      .Property("horizontalNormalizedPosition", &S::horizontalNormalizedPosition, &S::set_horizontalNormalizedPosition)
      .Property("verticalNormalizedPosition", &S::verticalNormalizedPosition, &S::set_verticalNormalizedPosition)
      .Property("dragging", &S::dragging)
      .Method("StopMovement", &S::StopMovement)
      .Property("onValueChanged", [](S& s) { return EventOf<&S::onValueChanged>::Of(s, "ScrollRect.onValueChanged"); });
  vm.Enum<S::MovementType>("Engine.ScrollRect.MovementType")
      .Value("Unrestricted", S::MovementType::Unrestricted)
      .Value("Elastic", S::MovementType::Elastic)
      .Value("Clamped", S::MovementType::Clamped);
}

}  // namespace engine::script
