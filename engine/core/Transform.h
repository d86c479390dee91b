#pragma once
// Transform: placement of a scene object relative to its parent, and the API of
// the hierarchy. Rectangle transforms (UI) derive from it; an object has exactly
// one transform, always its first component.

#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"

#include <string_view>

namespace engine {

class Transform : public Component {
  ENGINE_TYPE(Transform)

 public:
  Transform() = default;

  // Hierarchy.
  Transform* parent() const;
  // Moves this object under parent (null: to the root of its scene). With
  // worldPositionStays the world placement is kept, else the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Transform* root() const;
  bool IsChildOf(const Transform* ancestor) const;
  // Finds a descendant by a "/"-separated path of child names (inactive children
  // included); the empty path is this transform.
  Transform* Find(std::string_view path) const;
  void DetachChildren();

  // Local placement.
  Vector3 localPosition() const { return localPosition_; }
  void set_localPosition(Vector3 p);
  Quaternion localRotation() const { return localRotation_; }
  void set_localRotation(Quaternion q);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void set_localEulerAngles(Vector3 e) { set_localRotation(Quaternion::Euler(e)); }
  Vector3 localScale() const { return localScale_; }
  void set_localScale(Vector3 s);

  // World placement.
  Vector3 position() const;
  void set_position(Vector3 p);
  Quaternion rotation() const;
  void set_rotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void set_eulerAngles(Vector3 e) { set_rotation(Quaternion::Euler(e)); }
  // Product of the local scales up the chain (ignores skew from rotated parents).
  Vector3 lossyScale() const;

  // Cached; a change of placement or parent clears the cache of this
  // transform and of every descendant.
  const Matrix4x4& localToWorldMatrix() const;
  const Matrix4x4& worldToLocalMatrix() const;

  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
  Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }
  void Translate(Vector3 delta) { set_position(position() + delta); }
  void Rotate(Vector3 euler) { set_localRotation(localRotation_ * Quaternion::Euler(euler)); }

  // Rectangle transforms answer true.
  virtual bool isRect() const { return false; }

  // Counts changes of this transform's placement; lets caches detect changes.
  uint32_t version() const { return version_; }

 protected:
  // Called after the local placement changed.
  virtual void OnPlacementChanged() {}
  // Copies the local placement from the transform this one replaces.
  virtual void CopyFrom(const Transform& other);
  // Called when the parent link changed: attached elsewhere, or the parent's
  // transform replaced. Drops what was cached from the old parent.
  virtual void OnParentLinkChanged() { InvalidateWorld(); }

 private:
  friend class GameObject;
  void Touch();
  // Drops the cached world placement here and below. A clean transform only
  // ever has clean ancestors, so a dirty one can stop the walk.
  void InvalidateWorld();
  void ComputeWorld() const;

  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  uint32_t version_ = 0;
  mutable Matrix4x4 world_;
  mutable Matrix4x4 worldInverse_;
  mutable Quaternion worldRotation_{};
  mutable bool worldDirty_ = true;
  mutable bool inverseDirty_ = true;
};

}  // namespace engine
