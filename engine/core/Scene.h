#pragma once
// A loaded scene: a name, a build index and the root objects it owns.

#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene final : public ObjectOwner {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene() override;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  std::vector<GameObject*> GetRootGameObjects() const;
  int rootCount() const { return static_cast<int>(roots_.size()); }

  // Destroys every root object now, with their lifecycle.
  void DestroyAll();

  void ReleaseOwned(Object* obj) override;

 private:
  friend class GameObject;
  friend class Transform;
  friend class SceneManager;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace engine
