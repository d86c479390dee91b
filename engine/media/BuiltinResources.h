#pragma once
// BuiltinResources: the objects an application ships inside itself, looked up
// by path ("Sounds/click", "Shaders/Gray"). The host (or a test) adds them at
// start-up; they live as long as the engine. Main thread only.

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class BuiltinResources final : public EngineService {
 public:
  explicit BuiltinResources(Engine&) {}

  static BuiltinResources& Current() { return Engine::Current().Service<BuiltinResources>(); }

  // Adds (or replaces) the object at path; returns it.
  Object* Add(std::string path, std::unique_ptr<Object> object);
  // The object at path, or null.
  Object* Find(std::string_view path) const;
  // The object at path when it is a T, else null.
  template <class T>
  static T* Load(std::string_view path) {
    Engine* e = Engine::TryCurrent();
    BuiltinResources* r = e ? e->FindService<BuiltinResources>() : nullptr;
    return r ? dynamic_cast<T*>(r->Find(path)) : nullptr;
  }

 private:
  ObjectStore store_;
  std::map<std::string, Ref<Object>, std::less<>> byPath_;
};

}  // namespace engine
