#pragma once
// LinearLayoutGroup: lays its children out in a row or a
// column with spacing. With control of a child size the group sets it (from
// the children's minimum, preferred and flexible sizes, sharing spare room by
// flexibility); with force-expand every child counts as flexible.

#include "engine/core/TypeName.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

class LinearLayoutGroup : public LayoutGroup {
  ENGINE_TYPE(LinearLayoutGroup)

 public:
  float spacing = 0;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool childControlWidth = true;
  bool childControlHeight = true;
  void set_spacing(float v) { Set(spacing, v); }
  void set_childForceExpandWidth(bool v) { Set(childForceExpandWidth, v); }
  void set_childForceExpandHeight(bool v) { Set(childForceExpandHeight, v); }
  void set_childControlWidth(bool v) { Set(childControlWidth, v); }
  void set_childControlHeight(bool v) { Set(childControlHeight, v); }

 protected:
  LinearLayoutGroup() = default;
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  template <class V>
  void Set(V& field, V v) {
    field = v;
    SetDirty();
  }
  void GetChildSizes(RectTransform* child, int axis, bool control, bool expand, float& min, float& preferred,
                     float& flexible) const;
};

}  // namespace engine
