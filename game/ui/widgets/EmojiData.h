#pragma once
// EmojiData: the application's emoji table, the built-in resource
// "EmojiData/EmojiData": entries of a code and its picture, in authoring
// order. The file is JSON: {"datas": [{"key": "[/01", "sprite": {"texture":
// "EmojiData/emoji", "rect": [x, y, w, h]}}, ...]}, the texture itself a
// built-in PNG; an entry whose picture does not load keeps a null sprite.

#include "engine/render/Sprite.h"

#include <memory>
#include <string>
#include <vector>

struct EmojiSprites {
  std::string key;
  engine::Ref<engine::Sprite> sprite;
};

class EmojiData {
 public:
  std::vector<EmojiSprites> datas;

  // The built-in table, or null when it is missing or malformed.
  static std::unique_ptr<EmojiData> Load();
  // The table in text, or null when malformed.
  static std::unique_ptr<EmojiData> Parse(const std::string& json);
};
