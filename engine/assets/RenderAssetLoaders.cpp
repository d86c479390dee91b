/*
 * Turns the payload of one bundled asset into a texture, sprite, material or shader. RegisterAll
 * ties each kind name to its loader. A loader checks the payload, resolves its references through
 * the AssetSource, and builds the object only from values that passed. The JSON loaders share the
 * helpers below, which record the reason with source.Fail before reporting failure, so a loader
 * that gets null or false from them just returns null. A partly filled object is dropped with its
 * unique_ptr and never reaches the caller.
 */
#include "engine/assets/RenderAssetLoaders.h"

#include "engine/core/SceneLoader.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

#include <fmt/format.h>

#include <array>
#include <optional>

namespace engine {

namespace {

using nlohmann::json;

// A JSON object parsed from the payload; null (failure recorded) otherwise.
std::optional<json> ParseObject(AssetSource& source) {
  // Parsed with the scene files' depth bound: the loaders copy members.
  json doc = SceneLoader::Parse(source.bytes(), nullptr);
  if (!doc.is_object()) {
    source.Fail(fmt::format("{} '{}': the payload is not a JSON object", source.kind(), source.name()));
    return std::nullopt;
  }
  return doc;
}

// n numbers from an array member; false (failure recorded) when it is there
// but not such an array. Absent members leave out untouched.
template <size_t N>
bool Numbers(AssetSource& source, const json& doc, const char* key, std::array<float, N>& out) {
  // Absence counts as success, so callers put the default into out before calling. With pivot
  // preset to {0.5, 0.5}, a sprite without "pivot" keeps the centre.
  auto it = doc.find(key);
  if (it == doc.end()) return true;
  if (!it->is_array() || it->size() != N) {
    source.Fail(fmt::format("{} '{}': \"{}\" must be an array of {} numbers", source.kind(), source.name(), key, N));
    return false;
  }
  // Elements are stored as they are checked, so [1, 2, "x"] has already changed out[0] and out[1]
  // when it fails. Callers must not use out after false.
  for (size_t i = 0; i < N; ++i) {
    if (!(*it)[i].is_number()) {
      source.Fail(fmt::format("{} '{}': \"{}\" must be an array of {} numbers", source.kind(), source.name(), key, N));
      return false;
    }
    out[i] = (*it)[i].get<float>();
  }
  return true;
}

// Reads a colour from a value already taken out of its parent. Numbers looks members up by key, so
// the value is wrapped in a one-member object under the same key, which is also the name the error
// message shows. The key is therefore present, and the white default never stands in for a missing
// colour. *out is written only on success.
bool ReadColor(AssetSource& source, const json& value, const char* key, Color* out) {
  std::array<float, 4> c{1, 1, 1, 1};
  json holder = json::object({{key, value}});
  if (!Numbers(source, holder, key, c)) return false;
  *out = Color(c[0], c[1], c[2], c[3]);
  return true;
}

// The object of a reference, of type T; null (failure recorded) when it does
// not resolve to one.
template <class T>
T* Referenced(AssetSource& source, const json& ref, const std::string& what) {
  if (!ref.is_object() || !ref.contains("asset")) {
    source.Fail(fmt::format("{} '{}': {} is not a reference", source.kind(), source.name(), what));
    return nullptr;
  }
  // A null result from Resolve and an object of another type both end as null here, so they share
  // one failure message, which names the type wanted.
  T* obj = dynamic_cast<T*>(source.Resolve(ref));
  if (!obj)
    source.Fail(
        fmt::format("{} '{}': {} does not resolve to a {}", source.kind(), source.name(), what, T::StaticTypeName()));
  return obj;
}

// Looks a shader up by name. A value that is not a string gives null with no failure recorded, so
// callers test is_string first; only an unknown name is reported here.
Shader* BuiltinShader(AssetSource& source, const json& value) {
  if (!value.is_string()) return nullptr;
  Shader* shader = Shader::Find(value.get<std::string>());
  if (!shader)
    source.Fail(
        fmt::format("{} '{}': no built-in shader '{}'", source.kind(), source.name(), value.get<std::string>()));
  return shader;
}

}  // namespace

// The string is the name the loader is registered under, and the template argument is the type
// that loader produces; the two must be kept in step.
void RenderAssetLoaders::RegisterAll(AssetKinds& kinds) {
  kinds.Register<Texture2D>("Texture2D", &LoadTexture2D);
  kinds.Register<Sprite>("Sprite", &LoadSprite);
  kinds.Register<Material>("Material", &LoadMaterial);
  kinds.Register<Shader>("Shader", &LoadShader);
}

std::unique_ptr<Object> RenderAssetLoaders::LoadTexture2D(AssetSource& source) {
  // Starts as an empty 0 x 0 texture; LoadImage then fills it from the encoded bytes.
  auto texture = std::make_unique<Texture2D>(0, 0, std::vector<Color32>{}, source.name());
  std::string_view bytes = source.bytes();
  if (!texture->LoadImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})) {
    source.Fail(fmt::format("Texture2D '{}': not a readable PNG", source.name()));
    return nullptr;
  }
  return texture;
}

std::unique_ptr<Object> RenderAssetLoaders::LoadSprite(AssetSource& source) {
  auto doc = ParseObject(source);
  if (!doc) return nullptr;
  // A missing "texture" becomes a JSON null, which Referenced rejects as not a reference, so no
  // separate presence check is needed.
  Texture2D* texture = Referenced<Texture2D>(source, doc->value("texture", json()), "\"texture\"");
  if (!texture) return nullptr;
  // The default rect needs the texture's size, so the texture has to be resolved before the
  // numbers are read.
  std::array<float, 4> rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  std::array<float, 2> pivot{0.5f, 0.5f};
  std::array<float, 4> border{0, 0, 0, 0};
  if (!Numbers(source, *doc, "rect", rect) || !Numbers(source, *doc, "pivot", pivot) ||
      !Numbers(source, *doc, "border", border))
    return nullptr;
  float ppu = 100.0f;
  if (auto it = doc->find("pixelsPerUnit"); it != doc->end()) {
    // Zero is refused along with negative values; an absent member keeps 100.
    if (!it->is_number() || it->get<float>() <= 0.0f) {
      source.Fail(fmt::format("Sprite '{}': \"pixelsPerUnit\" must be a positive number", source.name()));
      return nullptr;
    }
    ppu = it->get<float>();
  }
  // The rect may touch the texture's edges but not cross them. In a 64 x 32 texture, [32, 0, 32,
  // 32] ends at 64 and passes, while [40, 0, 32, 32] ends at 72 and fails.
  if (rect[0] < 0 || rect[1] < 0 || rect[2] < 0 || rect[3] < 0 || rect[0] + rect[2] > texture->width() ||
      rect[1] + rect[3] > texture->height()) {
    source.Fail(fmt::format("Sprite '{}': \"rect\" lies outside its texture", source.name()));
    return nullptr;
  }
  return std::make_unique<Sprite>(texture, Rect(rect[0], rect[1], rect[2], rect[3]), Vector2(pivot[0], pivot[1]), ppu,
                                  Vector4(border[0], border[1], border[2], border[3]), source.name());
}

std::unique_ptr<Object> RenderAssetLoaders::LoadMaterial(AssetSource& source) {
  auto doc = ParseObject(source);
  if (!doc) return nullptr;
  Shader* shader = nullptr;
  // A string names a built-in shader and anything else must be a reference. Without the member the
  // material is built with a null shader; with one that does not resolve, the load fails.
  if (auto it = doc->find("shader"); it != doc->end()) {
    shader = it->is_string() ? BuiltinShader(source, *it) : Referenced<Shader>(source, *it, "\"shader\"");
    if (!shader) return nullptr;
  }
  auto material = std::make_unique<Material>(shader, source.name());
  if (auto it = doc->find("renderQueue"); it != doc->end()) {
    // A number written with a fraction, such as 3000.0, parses as floating point and is refused.
    if (!it->is_number_integer()) {
      source.Fail(fmt::format("Material '{}': \"renderQueue\" must be an integer", source.name()));
      return nullptr;
    }
    material->renderQueue = it->get<int>();
  }
  if (auto it = doc->find("color"); it != doc->end()) {
    Color c;
    if (!ReadColor(source, *it, "color", &c)) return nullptr;
    material->set_color(c);
  }
  // Finds an optional group of named values. Null means the group is absent and is skipped. A
  // group of the wrong type is reported but still returned, so each caller repeats the is_object
  // test to tell failure from absence. The pointer leads into doc, which must stay unchanged while
  // it is used.
  auto members = [&](const char* key) -> const json* {
    auto it = doc->find(key);
    if (it == doc->end()) return nullptr;
    if (!it->is_object()) source.Fail(fmt::format("Material '{}': \"{}\" must be an object", source.name(), key));
    return &*it;
  };
  if (const json* floats = members("floats")) {
    if (!floats->is_object()) return nullptr;
    for (const auto& [name, v] : floats->items()) {
      if (!v.is_number()) {
        source.Fail(fmt::format("Material '{}': float '{}' is not a number", source.name(), name));
        return nullptr;
      }
      material->SetFloat(name, v.get<float>());
    }
  }
  if (const json* colors = members("colors")) {
    if (!colors->is_object()) return nullptr;
    for (const auto& [name, v] : colors->items()) {
      Color c;
      if (!ReadColor(source, v, name.c_str(), &c)) return nullptr;
      material->SetColor(name, c);
    }
  }
  if (const json* vectors = members("vectors")) {
    if (!vectors->is_object()) return nullptr;
    for (const auto& [name, v] : vectors->items()) {
      std::array<float, 4> x{0, 0, 0, 0};
      // Wrapped under its own name for the same reason as in ReadColor: Numbers takes a parent
      // object and a key.
      json holder = json::object({{name, v}});
      if (!Numbers(source, holder, name.c_str(), x)) return nullptr;
      material->SetVector(name, Vector4(x[0], x[1], x[2], x[3]));
    }
  }
  if (const json* textures = members("textures")) {
    if (!textures->is_object()) return nullptr;
    for (const auto& [name, ref] : textures->items()) {
      // Only a Texture2D is accepted, although the material takes the base Texture.
      Texture* t = Referenced<Texture2D>(source, ref, "texture '" + name + "'");
      if (!t) return nullptr;
      material->SetTexture(name, t);
    }
  }
  if (auto it = doc->find("keywords"); it != doc->end()) {
    if (!it->is_array()) {
      source.Fail(fmt::format("Material '{}': \"keywords\" must be an array of strings", source.name()));
      return nullptr;
    }
    for (const json& k : *it) {
      if (!k.is_string()) {
        source.Fail(fmt::format("Material '{}': \"keywords\" must be an array of strings", source.name()));
        return nullptr;
      }
      material->EnableKeyword(k.get<std::string>());
    }
  }
  return material;
}

std::unique_ptr<Object> RenderAssetLoaders::LoadShader(AssetSource& source) {
  auto doc = ParseObject(source);
  if (!doc) return nullptr;
  auto it = doc->find("shader");
  if (it == doc->end() || !it->is_string()) {
    source.Fail(fmt::format("Shader '{}': \"shader\" must name a built-in shader", source.name()));
    return nullptr;
  }
  Shader* builtin = BuiltinShader(source, *it);
  if (!builtin) return nullptr;
  // The caller owns the result, so a new Shader is made from the name of the one found instead of
  // passing on the pointer that Find returned.
  return std::make_unique<Shader>(builtin->name());
}

}  // namespace engine
