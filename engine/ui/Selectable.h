#pragma once
// Selectable: base of the interactive controls. It tracks hover, press and
// selection, tints its target graphic by state, and takes the selection when
// pressed. A non-interactable selectable ignores the pointer.

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Graphic;

class Selectable : public Behaviour,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public SelectHandler,
                   public DeselectHandler,
                   public MoveHandler {
  ENGINE_TYPE(Selectable)

 public:
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };
  struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  };

  bool interactable() const { return interactable_; }
  void set_interactable(bool v);
  // Interactable and enabled on an active object.
  bool IsInteractable() const;
  Graphic* targetGraphic() const;
  void set_targetGraphic(Graphic* g);
  ColorBlock colors;
  State currentState() const;
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }
  bool hasSelection() const { return selected_; }
  // Makes this the event system's selected object.
  void Select();

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnMove(AxisEventData&) override {}

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Selectable() = default;
  void UpdateVisuals();

 private:
  bool interactable_ = true;
  Ref<Graphic> target_;
  bool targetSet_ = false;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool selected_ = false;
};

}  // namespace engine
