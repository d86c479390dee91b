#pragma once
// Loads scenes by build index or name. Loading in single mode destroys every
// object not marked to survive scene loads; a requested load takes effect at
// the end of the current frame, so no object is freed under a running callback.

#include "engine/core/Scene.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

enum class LoadSceneMode { Single = 0, Additive = 1 };

// One entry of the build's scene list: a name and where its file comes from.
struct BuildScene {
  std::string name;
  std::function<std::optional<std::string>()> read;  // the scene file's text
};

class SceneManager {
 public:
  SceneManager();
  ~SceneManager();

  Scene& activeScene() { return *active_; }
  // The scene of objects that survive scene loads.
  Scene& persistentScene() { return *persistent_; }
  std::vector<Scene*> loadedScenes();

  void SetBuildScenes(std::vector<BuildScene> scenes) { build_ = std::move(scenes); }
  // Takes the build's scene list from the package: "bin/scenes.json" holds
  // {"scenes": ["Boot", ...]} in build order, each scene is "bin/scenes/<name>.json".
  // False (with *error) when the list is missing or malformed.
  bool UseScenesOfPackage(const class Device& device, std::string* error);
  int sceneCountInBuildSettings() const { return static_cast<int>(build_.size()); }
  int BuildIndexOf(std::string_view name) const;

  // Requests a single-mode load at the end of this frame.
  void LoadScene(int buildIndex);
  void LoadScene(std::string_view name);
  bool loadPending() const { return pending_.has_value(); }
  // Loads now: destroys the current scene's objects and builds the new ones.
  // Returns false (and logs why) when the scene is missing or malformed; the
  // old scene is then left as it was.
  bool LoadSceneNow(int buildIndex);
  // Replaces the active scene by an empty one (tests and tools).
  Scene& ResetToEmptyScene(std::string name = "Untitled");

  // Moves a root object (or the root of obj) into the surviving scene.
  void DontDestroyOnLoad(GameObject* obj);

  using SceneLoadedFn = std::function<void(Scene&, LoadSceneMode)>;
  int AddSceneLoaded(SceneLoadedFn fn);
  void RemoveSceneLoaded(int id);

  // Frame loop: performs a requested load.
  void ProcessPendingLoad();
  // Engine shutdown: destroys every loaded scene's objects.
  void UnloadAll();

 private:
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::vector<BuildScene> build_;
  std::optional<int> pending_;
  std::vector<std::pair<int, SceneLoadedFn>> loaded_;
  int nextId_ = 1;
};

}  // namespace engine
