/*
 * Keeps a list of distinct shader variants and reads one from JSON. FromJson passes every parsed
 * variant through Add, which uses Contains to drop duplicates, so the list holds no two equal
 * entries and keeps first-seen order. The search is linear, so the cost of filling a collection
 * grows with the square of its size.
 */
#include "engine/assets/ShaderVariantCollection.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace engine {

bool ShaderVariantCollection::Add(ShaderVariant variant) {
  if (Contains(variant)) return false;
  variants_.push_back(std::move(variant));
  return true;
}

bool ShaderVariantCollection::Contains(const ShaderVariant& variant) const {
  return std::find(variants_.begin(), variants_.end(), variant) != variants_.end();
}

int ShaderVariantCollection::shaderCount() const {
  std::set<std::string_view> shaders;
  // The views point into the strings of variants_, which does not change during the call. Three
  // variants over two shaders give 2.
  for (const auto& v : variants_) shaders.insert(v.shader);
  return static_cast<int>(shaders.size());
}

std::unique_ptr<ShaderVariantCollection> ShaderVariantCollection::FromJson(std::string name, std::string_view json,
                                                                           std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return nullptr;
  };
  // With exceptions turned off, malformed text gives a discarded value, which the next line turns
  // into an ordinary failure.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("the payload is not a JSON object");
  auto collection = std::make_unique<ShaderVariantCollection>(std::move(name));
  auto list = doc.find("variants");
  // A missing list is valid and gives an empty collection.
  if (list == doc.end()) return collection;
  if (!list->is_array()) return fail("'variants' is not an array");
  for (const auto& item : *list) {
    if (!item.is_object() || !item.contains("shader") || !item["shader"].is_string())
      return fail("a variant has no shader name");
    ShaderVariant v{item["shader"].get<std::string>(), {}};
    if (auto kw = item.find("keywords"); kw != item.end()) {
      if (!kw->is_array()) return fail("'keywords' is not an array");
      for (const auto& k : *kw) {
        if (!k.is_string()) return fail("a keyword is not a string");
        v.keywords.push_back(k.get<std::string>());
      }
    }
    // A repeated variant is skipped silently, as the result of Add is ignored.
    collection->Add(std::move(v));
  }
  return collection;
}

}  // namespace engine
