/*
 * Builds the emoji table from JSON text, keeping the file's order. Load fetches the built-in text
 * and passes it to Parse, which skips entries without a string key.
 */
#include "game/ui/widgets/EmojiData.h"

#include "engine/assets/BuiltinResources.h"
#include "engine/render/BuiltinStore.h"
#include "engine/render/Texture2D.h"

#include <nlohmann/json.hpp>

std::unique_ptr<EmojiData> EmojiData::Load() {
  auto text = engine::BuiltinResources::LoadText("EmojiData/EmojiData");
  return text ? Parse(*text) : nullptr;
}

std::unique_ptr<EmojiData> EmojiData::Parse(const std::string& json) {
  // Exceptions are turned off, so broken text yields a discarded value, which is not an object and
  // makes the next check return null.
  nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
  if (!j.is_object() || !j.contains("datas") || !j["datas"].is_array()) return nullptr;
  auto data = std::make_unique<EmojiData>();
  for (const auto& e : j["datas"]) {
    if (!e.is_object() || !e.contains("key") || !e["key"].is_string()) continue;
    EmojiSprites entry{e["key"].get<std::string>(), nullptr};
    const auto s = e.value("sprite", nlohmann::json());
    if (s.is_object() && s.value("texture", nlohmann::json()).is_string()) {
      engine::Texture2D* texture = engine::BuiltinResources::LoadTexture(s["texture"].get<std::string>());
      const auto r = s.value("rect", nlohmann::json());
      if (texture && r.is_array() && r.size() == 4 && r[0].is_number() && r[1].is_number() && r[2].is_number() &&
          r[3].is_number())
        entry.sprite = engine::BuiltinStore().Create<engine::Sprite>(
            texture, engine::Rect(r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()));
    }
    // An entry is kept even without a sprite, so its code is still recognised in texts and
    // replaced, with no picture to show.
    data->datas.push_back(std::move(entry));
  }
  return data;
}
