/*
 * Keeps two scenes, one that each single-mode load replaces and one whose objects outlive loads,
 * plus the list of scenes that can be loaded by index. A request by index or name is only stored;
 * ProcessPendingLoad later takes it and hands it to LoadSceneNow. That reads and parses the file
 * before touching the active scene, so a failure there leaves the old scene in place, and only
 * then destroys, rebuilds and tells the listeners. Build index -1 marks a scene made without a
 * build entry.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Device.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"

#include <nlohmann/json.hpp>

namespace engine {

SceneManager::SceneManager()
    : active_(std::make_unique<Scene>("Untitled", -1)), persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {}

SceneManager::~SceneManager() { UnloadAll(); }

std::vector<Scene*> SceneManager::loadedScenes() { return {active_.get(), persistent_.get()}; }

// Linear search in build order; of two entries with the same name the first wins, and an unknown
// name gives -1.
int SceneManager::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < build_.size(); ++i)
    if (build_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool SceneManager::UseScenesOfPackage(const Device& device, std::string* error) {
  auto text = device.ReadPackageFile("bin/scenes.json");
  if (!text) {
    *error = "the package has no scene list (bin/scenes.json)";
    return false;
  }
  // With exceptions turned off, a syntax error yields a discarded value, which then fails the
  // is_object test.
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array() || doc["scenes"].empty()) {
    *error = "the package's scene list (bin/scenes.json) is malformed";
    return false;
  }
  // Filled locally and moved into build_ only at the end, so a bad entry leaves the previous list
  // intact.
  std::vector<BuildScene> scenes;
  for (const auto& name : doc["scenes"]) {
    if (!name.is_string()) {
      *error = "the package's scene list (bin/scenes.json) names a scene that is not a string";
      return false;
    }
    std::string n = name.get<std::string>();
    // The scene's text is read when it is loaded, not here. The reader holds a reference to
    // device, which must therefore outlive the build list; the name is copied.
    scenes.push_back(BuildScene{n, [&device, n] { return device.ReadPackageFile("bin/scenes/" + n + ".json"); }});
  }
  build_ = std::move(scenes);
  return true;
}

// The index is not checked until LoadSceneNow. A later request before the load replaces this one.
void SceneManager::LoadScene(int buildIndex) { pending_ = buildIndex; }

void SceneManager::LoadScene(std::string_view name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Error(fmt::format("Scene '{}' couldn't be loaded because it has not been added to the build settings", name));
    return;
  }
  pending_ = index;
}

bool SceneManager::LoadSceneNow(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(build_.size())) {
    Log::Error(fmt::format("Scene with build index {} couldn't be loaded: out of range", buildIndex));
    return false;
  }
  const BuildScene& entry = build_[buildIndex];
  // An entry without a reader is treated like one whose file is missing.
  std::optional<std::string> text = entry.read ? entry.read() : std::nullopt;
  if (!text) {
    Log::Error(fmt::format("Scene '{}' couldn't be loaded: its file is missing", entry.name));
    return false;
  }
  std::string parseError;
  nlohmann::json doc = SceneLoader::Parse(*text, &parseError);
  if (doc.is_discarded() || !doc.is_object()) {
    Log::Error(fmt::format("Scene '{}' couldn't be loaded: its file is {}", entry.name,
                           parseError.empty() ? "not valid JSON" : parseError));
    return false;
  }

  // The old scene's objects go first (their teardown runs), then the new scene
  // is built and activated.
  active_->DestroyAll();
  active_ = std::make_unique<Scene>(entry.name, buildIndex);
  std::string error;
  // A file without "objects" gives an empty scene.
  SceneLoader::Build(doc.value("objects", nlohmann::json::array()), nullptr, active_.get(), &error);
  if (!error.empty()) Log::Error(fmt::format("Scene '{}': {}", entry.name, error));

  // Iterates over a copy because a listener may add or remove listeners, which would invalidate
  // iterators into loaded_. Such changes count from the next load on.
  auto callbacks = loaded_;
  for (auto& [id, fn] : callbacks) fn(*active_, LoadSceneMode::Single);
  return true;
}

Scene& SceneManager::ResetToEmptyScene(std::string name) {
  active_->DestroyAll();
  active_ = std::make_unique<Scene>(std::move(name), -1);
  return *active_;
}

void SceneManager::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  GameObject* root = obj->transform()->root()->gameObject();
  if (root->scene() == persistent_.get()) return;
  // Detach hands over the owning pointer, which must go on to AttachTo or the object would be
  // destroyed here.
  std::unique_ptr<GameObject> self = root->Detach();
  if (!self) return;
  root->AttachTo(nullptr, persistent_.get(), std::move(self));
}

int SceneManager::AddSceneLoaded(SceneLoadedFn fn) {
  int id = nextId_++;
  loaded_.emplace_back(id, std::move(fn));
  return id;
}

void SceneManager::RemoveSceneLoaded(int id) {
  std::erase_if(loaded_, [&](const auto& p) { return p.first == id; });
}

void SceneManager::ProcessPendingLoad() {
  if (!pending_) return;
  int index = *pending_;
  // Cleared before loading, so that a LoadScene call made during the load stays pending instead of
  // being wiped.
  pending_.reset();
  LoadSceneNow(index);
}

void SceneManager::UnloadAll() {
  if (active_) active_->DestroyAll();
  if (persistent_) persistent_->DestroyAll();
}

}  // namespace engine
