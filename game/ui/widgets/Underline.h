#pragma once
// Underline: a mesh effect on a UI text adding one solid bar under each laid-
// out line, from the line's first character's bottom-left to its last
// character's bottom-right, at the height of the first. The bar samples the
// font texture at the centre of the block glyph U+2589 so it draws solid with
// the text's own material. Relies on one quad per character (the engine's
// text generator emits one for markup and whitespace too).

#include "engine/core/Color.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/Text.h"

class Underline final : public engine::MeshEffect {
  ENGINE_TYPE(Underline)

 public:
  Underline() = default;

  engine::Vector2 _offset{0, -2};
  float _thick = 2;
  bool _useColor = false;
  engine::Color32 _color{255, 255, 255, 255};

  engine::Vector2 Offset() const { return _offset; }
  void set_Offset(engine::Vector2 v) { _offset = v; }
  float Thick() const { return _thick; }
  void set_Thick(float v) { _thick = v; }
  bool UseColor() const { return _useColor; }
  void set_UseColor(bool v) { _useColor = v; }
  engine::Color32 Color() const { return _color; }
  void set_Color(engine::Color32 c) { _color = c; }
  void set_ColorValue(engine::Color c) { _color = engine::Color32::From(c); }
  // The text on this object, found on first use.
  engine::Text* Text();

  void ModifyMesh(engine::VertexHelper& vh) override;

 private:
  void AddBar(engine::VertexHelper& vh, const engine::UIVertex& l, const engine::UIVertex& r,
              const engine::UIVertex* block, engine::Vector2 uv) const;

  engine::Ref<engine::Text> _text;
};
