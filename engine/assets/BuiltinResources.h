#pragma once
// BuiltinResources: resources shipped inside the application package rather
// than in bundles, under the package's "bin/resources/" folder, looked up by
// a relative path without extension ("EmojiData/EmojiData"). Paths that climb
// out of that folder (a ".." part, a leading "/") find nothing. Textures are
// decoded once and kept for the process. Main thread only.

#include <optional>
#include <string>

namespace engine {

class Texture2D;

class BuiltinResources {
 public:
  // The text of path + ".json", or nothing when missing.
  static std::optional<std::string> LoadText(const std::string& path);
  // The image path + ".png" as a texture; null when missing or not a PNG.
  static Texture2D* LoadTexture(const std::string& path);

 private:
  static bool Safe(const std::string& path);
};

}  // namespace engine
