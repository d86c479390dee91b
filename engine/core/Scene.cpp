#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() { DestroyAll(); }

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  for (const auto& r : roots_) out.push_back(r.get());
  return out;
}

void Scene::DestroyAll() {
  // In build order, first root first.
  while (!roots_.empty()) {
    GameObject* first = roots_.front().get();
    Object::DestroyImmediate(first);
    // DestroyImmediate skips an object whose teardown is already running; make
    // sure the loop still ends.
    if (!roots_.empty() && roots_.front().get() == first) roots_.erase(roots_.begin());
  }
}

void Scene::ReleaseOwned(Object* obj) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == obj; });
  if (it == roots_.end()) return;
  std::unique_ptr<GameObject> doomed = std::move(*it);
  roots_.erase(it);
  doomed.reset();
}

}  // namespace engine
