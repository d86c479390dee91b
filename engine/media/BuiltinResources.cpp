/*
 * Maps paths to objects handed over to store_; the map itself keeps only references.
 */
#include "engine/media/BuiltinResources.h"

namespace engine {

Object* BuiltinResources::Add(std::string path, std::unique_ptr<Object> object) {
  auto it = byPath_.find(path);
  // The old object is destroyed before its entry is overwritten, while the path still leads to it.
  if (it != byPath_.end() && it->second) Object::DestroyImmediate(it->second.get());
  Object* added = object ? store_.Adopt(std::move(object)) : nullptr;
  byPath_.insert_or_assign(std::move(path), Ref<Object>(added));
  return added;
}

Object* BuiltinResources::Find(std::string_view path) const {
  auto it = byPath_.find(path);
  return it == byPath_.end() ? nullptr : it->second.get();
}

}  // namespace engine
