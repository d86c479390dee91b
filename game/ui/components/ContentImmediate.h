#pragma once
// ContentImmediate: the size its object's content wants right now, after an
// immediate layout rebuild: per axis the minimum size when the content size
// fitter fits that axis to its minimum, else the preferred size. It lives with
// the script helpers (LuaTools, Util) that add it to objects, below the widgets.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectTransform.h"

class ContentImmediate final : public engine::Behaviour {
  ENGINE_TYPE(ContentImmediate)

 public:
  ContentImmediate() = default;

  engine::RectTransform* rectTransform();
  engine::ContentSizeFitter* contentSizeFitter();
  engine::Vector2 GetContentSize();
  // The component of tr's object (added when missing) asked at once; zero for
  // an absent tr.
  static engine::Vector2 SizeOf(engine::Transform* tr);

 private:
  engine::Ref<engine::RectTransform> m_RectTransform;
  engine::Ref<engine::ContentSizeFitter> m_ContentSizeFitter;
};
