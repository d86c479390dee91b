/*
 * Maps a relative resource name to a file in the package and returns it as JSON text or as a
 * decoded texture. Both loaders run the name through Safe before reading anything. LoadTexture
 * remembers its results in a function-local map without a lock, so its calls must not overlap.
 */
#include "engine/assets/BuiltinResources.h"

#include "engine/core/Engine.h"
#include "engine/core/StringMap.h"
#include "engine/render/BuiltinStore.h"
#include "engine/render/Texture2D.h"

#include <span>

namespace engine {

bool BuiltinResources::Safe(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part(path.data() + start, (slash == std::string::npos ? path.size() : slash) - start);
    // An empty part means a doubled or trailing slash. For "a/", start becomes 2, equal to the
    // size, and the loop runs once more to find that empty part.
    if (part == ".." || part.empty()) return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

std::optional<std::string> BuiltinResources::LoadText(const std::string& path) {
  if (!Safe(path)) return std::nullopt;
  return Engine::Current().device().ReadPackageFile("bin/resources/" + path + ".json");
}

Texture2D* BuiltinResources::LoadTexture(const std::string& path) {
  static StringMap<Ref<Texture2D>> loaded;
  // An entry whose Ref has become empty counts as absent, so the texture is loaded again.
  if (auto it = loaded.find(path); it != loaded.end() && it->second) return it->second.get();
  if (!Safe(path)) return nullptr;
  auto bytes = Engine::Current().device().ReadPackageFile("bin/resources/" + path + ".png");
  if (!bytes) return nullptr;
  auto* texture = BuiltinStore().Create<Texture2D>(1, 1, std::vector<Color32>{}, path);
  std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  if (!texture->LoadImage(data)) {
    // A failed decode is never put in the map, so a later call tries again.
    Object::DestroyImmediate(texture);
    return nullptr;
  }
  loaded[path] = texture;
  return texture;
}

}  // namespace engine
