/*
 * Implements object ids, the anchors behind weak handles, and destruction. Destroy marks an object
 * and queues it with the engine, or destroys it at once when no engine is current.
 * DestroyImmediate runs the teardown hook, then has the owner free the object; ObjectStore is one
 * such owner.
 */
#include "engine/core/Object.h"

#include "engine/core/Engine.h"

#include <fmt/format.h>

namespace engine {
namespace {
int g_nextInstanceId = 1;
}

Object::Object(std::string name)
    : name_(name.empty() ? nullptr : std::make_unique<std::string>(std::move(name))), id_(g_nextInstanceId++) {}

const std::string& Object::name() const {
  static const std::string empty;
  return name_ ? *name_ : empty;
}

void Object::set_name(std::string name) {
  if (name.empty()) {
    name_.reset();
  } else if (name_) {
    *name_ = std::move(name);
  } else {
    name_ = std::make_unique<std::string>(std::move(name));
  }
}

Object::~Object() {
  if (anchor_) {
    anchor_->object = nullptr;
    // If handles remain, the anchor stays so they read null, and the last Ref deletes it.
    if (anchor_->refs == 0) delete anchor_;
  }
}

detail::Anchor* Object::anchor() const {
  // Created on first use; refs starts at 0 because the calling Ref adds its own count.
  if (!anchor_) anchor_ = new detail::Anchor{const_cast<Object*>(this), 0};
  return anchor_;
}

std::string Object::ToString() const { return fmt::format("{} ({})", name(), TypeName()); }

void Object::Destroy(Object* obj, float delaySeconds) {
  if (!obj || obj->destroyRequested_) return;
  obj->destroyRequested_ = true;
  if (Engine* engine = Engine::TryCurrent()) {
    engine->QueueDestroy(obj, delaySeconds);
  } else {
    DestroyImmediate(obj);
  }
}

void Object::DestroyImmediate(Object* obj) {
  // Stops re-entry from OnDestroying. destroyRequested_ cannot serve here, as a queued object
  // already has it set.
  if (!obj || obj->destroying_) return;
  obj->destroying_ = true;
  obj->destroyRequested_ = true;
  obj->OnDestroying();
  if (ObjectOwner* owner = obj->owner_) {
    owner->ReleaseOwned(obj);
  }
  // An object without owner stays allocated by whoever created it; it only
  // counts as destroyed from here on.
}

ObjectStore::~ObjectStore() { Clear(); }

Object* ObjectStore::Adopt(std::unique_ptr<Object> obj) {
  Object* raw = obj.get();
  raw->set_owner(this);
  objects_.emplace(raw, std::move(obj));
  return raw;
}

void ObjectStore::ReleaseOwned(Object* obj) {
  auto it = objects_.find(obj);
  if (it == objects_.end()) return;
  // Unlinked before deletion, so a destructor that calls back into the store finds no entry for
  // this object.
  std::unique_ptr<Object> doomed = std::move(it->second);
  objects_.erase(it);
  doomed.reset();
}

void ObjectStore::Clear() {
  // Restarts from begin() because teardown hooks may add or release objects.
  while (!objects_.empty()) {
    auto it = objects_.begin();
    std::unique_ptr<Object> doomed = std::move(it->second);
    objects_.erase(it);
    // With no owner, DestroyImmediate only runs the hook, and doomed frees the object afterwards.
    doomed->set_owner(nullptr);
    Object::DestroyImmediate(doomed.get());
  }
}

}  // namespace engine
