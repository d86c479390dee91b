/*
 * Holds plain numbers that layout code reads through the LayoutProvider getters. Setters compare
 * before storing and queue a rebuild only for a new value, so repeating the same one each frame
 * costs no layout.
 */
#pragma once
// LayoutElement: overrides the layout sizes of its object (priority 1, above
// the sizes graphics report). A value below 0 leaves the size to others.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/ui/LayoutProvider.h"

namespace engine {

class LayoutElement final : public Behaviour, public LayoutProvider {
  ENGINE_TYPE(LayoutElement)

 public:
  // Read by LayoutGroup while it collects children: one active element answering true takes the
  // object out of its parent group's layout.
  bool ignoreLayout() const { return ignoreLayout_; }
  void set_ignoreLayout(bool v);
  float minWidth() const override { return minWidth_; }
  void set_minWidth(float v) { Set(minWidth_, v); }
  float minHeight() const override { return minHeight_; }
  void set_minHeight(float v) { Set(minHeight_, v); }
  float preferredWidth() const override { return preferredWidth_; }
  void set_preferredWidth(float v) { Set(preferredWidth_, v); }
  float preferredHeight() const override { return preferredHeight_; }
  void set_preferredHeight(float v) { Set(preferredHeight_, v); }
  float flexibleWidth() const override { return flexibleWidth_; }
  void set_flexibleWidth(float v) { Set(flexibleWidth_, v); }
  float flexibleHeight() const override { return flexibleHeight_; }
  void set_flexibleHeight(float v) { Set(flexibleHeight_, v); }
  int layoutPriority() const override { return layoutPriority_; }
  void set_layoutPriority(int v);

  // Enabling can change the sizes the object reports without any setter being called, so a rebuild
  // is requested here too.
  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }

 private:
  void Set(float& field, float v);
  void SetDirty();

  bool ignoreLayout_ = false;
  // All start at -1, so a new element overrides no size until one is set.
  float minWidth_ = -1, minHeight_ = -1;
  float preferredWidth_ = -1, preferredHeight_ = -1;
  float flexibleWidth_ = -1, flexibleHeight_ = -1;
  int layoutPriority_ = 1;
};

}  // namespace engine
