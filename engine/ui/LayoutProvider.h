#pragma once
// Implemented by components that report layout sizes for their object: the
// minimum, preferred and flexible size along each axis (negative: no opinion),
// with a priority deciding between several providers on one object.

namespace engine {

class LayoutProvider {
 public:
  virtual ~LayoutProvider() = default;
  // Called children first before sizes are read, horizontal before vertical.
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minWidth() const = 0;
  virtual float preferredWidth() const = 0;
  virtual float flexibleWidth() const = 0;
  virtual float minHeight() const = 0;
  virtual float preferredHeight() const = 0;
  virtual float flexibleHeight() const = 0;
  virtual int layoutPriority() const = 0;
};

}  // namespace engine
