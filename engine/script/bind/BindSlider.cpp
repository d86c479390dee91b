/*
 * Exposes Slider to scripts as Engine.Slider. Its settings are bound to the C++ getters and
 * setters, so a script's assignment runs the setter instead of writing a member. onValueChanged
 * has no setter: each read builds a new handle that holds the slider weakly and looks its signal
 * up when used.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/script/bind/ScriptEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace engine::script {

void BindSlider(ScriptVM& vm) {
  // Selectable is named as the base, so BindSelectable has to run on this VM first.
  vm.Class<Slider>("Engine.Slider")
      .Doc("A UI value between minValue and maxValue; onValueChanged fires with the new value.")
      .Base<Selectable>()
      .Property("value", &Slider::value, &Slider::set_value)
      .Doc("Clamped to minValue..maxValue (rounded with wholeNumbers); fires onValueChanged.")
      .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
      .Doc("Sets value without firing onValueChanged.")
      .Property("normalizedValue", &Slider::normalizedValue, &Slider::set_normalizedValue)
      .Property("minValue", &Slider::minValue, &Slider::set_minValue)
      .Property("maxValue", &Slider::maxValue, &Slider::set_maxValue)
      .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::set_wholeNumbers)
      .Property("direction", &Slider::direction, &Slider::set_direction)
      .Property("fillRect", &Slider::fillRect, &Slider::set_fillRect)
      .Property("handleRect", &Slider::handleRect, &Slider::set_handleRect)
      .Property("onValueChanged",
                [](Slider& s) { return EventOf<&Slider::onValueChanged>::Of(s, "Slider.onValueChanged"); });
  // Scripts use these names for direction instead of bare numbers; a new direction needs its own
  // line here.
  vm.Enum<Slider::Direction>("Engine.Slider.Direction")
      .Value("LeftToRight", Slider::Direction::LeftToRight)
      .Value("RightToLeft", Slider::Direction::RightToLeft)
      .Value("BottomToTop", Slider::Direction::BottomToTop)
      .Value("TopToBottom", Slider::Direction::TopToBottom);
}

}  // namespace engine::script
