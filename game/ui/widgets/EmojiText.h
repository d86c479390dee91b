#pragma once
// EmojiText: a UI text that shows small pictures inline. Assigning text
// replaces every four-character code beginning with "[" found in the emoji
// table by the placeholder U+2001; once the text is laid out, child i of this
// object (an image, created as "emoji" when missing) is placed over the i-th
// placeholder and shows its picture. Surplus children are hidden, never
// destroyed, so pictures are reused across texts. An empty text hides every
// picture at once (stale pictures would be wrong). Main thread only.

#include "engine/core/StringMap.h"
#include "engine/core/TypeName.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIVertex.h"
#include "game/ui/widgets/EmojiData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EmojiText final : public engine::Text {
  ENGINE_TYPE(EmojiText)

 public:
  struct EmojiStruct {
    int32_t posIndex;  // the placeholder's character index in the displayed text
    std::string des;   // the code
  };
  static constexpr char32_t emSpace = U'\u2001';

  EmojiText() = default;

  // The displayed text, placeholders in place of the codes.
  void set_text(std::string value) override;
  // The loaded table; null (logged) while it fails to load.
  static EmojiData* asset();
  // The table by code, built once for the process.
  static const engine::StringMap<engine::Ref<engine::Sprite>>& data();

  // The displayed text for value, filling emojis.
  std::string ParserText(const std::string& value);

  std::vector<engine::UIVertex> verts;
  std::vector<EmojiStruct> emojis;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  engine::Routine PlaceImages();
  void Place();
  void HideFrom(int first);
};
