/*
 * Keeps the local placement as the source of truth and derives world matrices from the parent
 * chain on demand. Setters end in Touch, which raises the version, marks the cached world values
 * here and below as stale, and then calls the placement hook. Hierarchy changes move the owning
 * pointer of the game object between child lists and scene root lists.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

Transform* Transform::parent() const {
  GameObject* go = gameObject();
  return go && go->parent_ ? go->parent_->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* go = gameObject();
  GameObject* target = newParent ? newParent->gameObject() : nullptr;
  // Already there: no version change and no callbacks.
  if (target == go->parent_) {
    return;
  }
  // Refuse cycles: an object cannot move below itself.
  for (GameObject* p = target; p; p = p->parent_)
    if (p == go) return;

  // World values depend on the parent link, so they are read before it changes.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();

  // Moving to the root keeps the object's own scene; otherwise it joins the scene of its new
  // parent.
  Scene* scene = target ? target->scene_ : go->scene_;
  // self owns the object while it is in neither list.
  std::unique_ptr<GameObject> self = go->Detach();
  go->AttachTo(target, scene, std::move(self));

  if (worldPositionStays) {
    Transform* p = parent();
    if (p) {
      localPosition_ = p->InverseTransformPoint(worldPos);
      // World rotation is parent * local, so the local one is inverse(parent) * world.
      localRotation_ = Quaternion::Inverse(p->rotation()) * worldRot;
      Vector3 ps = p->lossyScale();
      // World scale 6 under a parent scale of 3 gives 2; an axis on which the parent is scaled to
      // 0 gets 0 instead of a division by zero.
      localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                     ps.z != 0 ? worldScale.z / ps.z : 0};
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // The fields were written directly, so one Touch covers the whole move; it is also needed when
  // the local values stay, because the world placement may differ.
  Touch();
  go->UpdateActiveState(target ? target->activeInHierarchy_ : true);
  for (const auto& c : go->components_)
    if (c) c->OnTransformParentChanged();
}

int Transform::childCount() const { return static_cast<int>(gameObject()->children_.size()); }

Transform* Transform::GetChild(int index) const {
  const auto& children = gameObject()->children_;
  if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
  return children[index]->transform();
}

int Transform::GetSiblingIndex() const {
  GameObject* go = gameObject();
  const auto& list = go->parent_ ? go->parent_->children_ : go->scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == go) return static_cast<int>(i);
  return 0;
}

// The index is the position after the move: in [A, B, C, D], moving A to 2 first leaves [B, C, D]
// and then gives [B, C, A, D].
void Transform::SetSiblingIndex(int index) {
  GameObject* go = gameObject();
  auto& list = go->parent_ ? go->parent_->children_ : go->scene_->roots_;
  int from = GetSiblingIndex();
  int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (from == to) return;
  // Ownership is taken out first, so erase destroys an empty pointer and not the object.
  std::unique_ptr<GameObject> self = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(self));
  Touch();
}

// Relies on the clamp in SetSiblingIndex to turn the huge index into the last one.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::root() const {
  const Transform* t = this;
  while (Transform* p = t->parent()) t = p;
  return const_cast<Transform*>(t);
}

// The walk starts at this transform, so it counts as its own child.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (const auto& child : current->gameObject()->children_) {
      if (child->name() == name) {
        next = child->transform();
        // Only the first child of a given name is followed, even if a later namesake would
        // complete the path.
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

// Each SetParent takes a child off the list, so this loops on the count instead of iterating over
// the list.
void Transform::DetachChildren() {
  while (childCount() > 0) GetChild(childCount() - 1)->SetParent(nullptr, true);
}

void Transform::set_localPosition(Vector3 p) {
  localPosition_ = p;
  Touch();
}

void Transform::set_localRotation(Quaternion q) {
  localRotation_ = Quaternion::Normalize(q);
  Touch();
}

void Transform::set_localScale(Vector3 s) {
  localScale_ = s;
  Touch();
}

Vector3 Transform::position() const {
  Transform* p = parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::set_position(Vector3 world) {
  Transform* p = parent();
  set_localPosition(p ? p->InverseTransformPoint(world) : world);
}

Quaternion Transform::rotation() const {
  if (worldDirty_) ComputeWorld();
  return worldRotation_;
}

void Transform::set_rotation(Quaternion world) {
  Transform* p = parent();
  set_localRotation(p ? Quaternion::Inverse(p->rotation()) * world : world);
}

Vector3 Transform::lossyScale() const {
  Transform* p = parent();
  return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  if (worldDirty_) ComputeWorld();
  return world_;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
  if (worldDirty_) ComputeWorld();
  // The inverse is computed on first request, so callers that only need the forward matrix do not
  // pay for it.
  if (inverseDirty_) {
    worldInverse_ = world_.inverse();
    inverseDirty_ = false;
  }
  return worldInverse_;
}

// Asking the parent for its matrix refreshes stale ancestors first, which keeps the rule that a
// clean transform has clean ancestors.
void Transform::ComputeWorld() const {
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  if (Transform* p = parent()) {
    world_ = p->localToWorldMatrix() * local;
    worldRotation_ = p->rotation() * localRotation_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  worldDirty_ = false;
  inverseDirty_ = true;
}

void Transform::InvalidateWorld() {
  // A stale transform has only stale descendants, so the walk can end here.
  if (worldDirty_) return;
  worldDirty_ = true;
  if (GameObject* go = gameObject())
    for (const auto& child : go->children_)
      if (Transform* t = child->transform()) t->InvalidateWorld();
}

// Bypasses Touch: the version stays and OnPlacementChanged is not called.
void Transform::CopyFrom(const Transform& other) {
  localPosition_ = other.localPosition_;
  localRotation_ = other.localRotation_;
  localScale_ = other.localScale_;
  InvalidateWorld();
}

void Transform::Touch() {
  ++version_;
  // Must come before the hook, so that an override reading world values gets them recomputed.
  InvalidateWorld();
  OnPlacementChanged();
}

}  // namespace engine
