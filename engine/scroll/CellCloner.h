#pragma once
// CellCloner: makes a new cell object from a template object already in the
// scene. The copy has the template's name, tag, layer, placement and
// rectangle, and the same component types (made through the component
// registry) over the same child tree. The UI toolkit's settings are copied
// (graphics, images, texts, raw images, layout elements, selectables, masks;
// references to other objects are not), cells copy their own
// (ScrollCell::CopyCellSettings); other components start from their defaults.
// The copy is built inactive and woken only once complete, so its cells see
// their settings in Awake.

namespace engine {

class GameObject;
class Component;
class Transform;

class CellCloner {
 public:
  // A copy of templ under parent, active; null for a null template.
  static GameObject* Clone(const GameObject* templ, Transform* parent);

 private:
  static GameObject* Copy(const GameObject& src, Transform* parent);
  // Copies the UI toolkit's settings of from onto to, a new component of the
  // same type.
  static void CopyKnown(const Component& from, Component& to);
};

}  // namespace engine
