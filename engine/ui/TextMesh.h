#pragma once
// TextMesh: text drawn in the world by the MeshRenderer on its object. The
// mesh is laid out by a TextGenerator (one quad per character) and rebuilt on
// change; characterSize scales font pixels to world units (0.1 per pixel at
// characterSize 1, the default).

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextGenerationSettings.h"
#include "engine/ui/TextGenerator.h"

#include <memory>
#include <string>

namespace engine {

class TextMesh final : public Component {
  ENGINE_TYPE(TextMesh)

 public:
  TextMesh();
  ~TextMesh() override;

  const std::string& text() const { return text_; }
  void set_text(std::string t);
  int fontSize() const { return fontSize_; }
  void set_fontSize(int s);
  Font* font() const { return font_ ? font_.get() : Font::builtin(); }
  void set_font(Font* f);
  void set_fontName(std::string name) { set_font(Font::Named(name)); }
  Color color() const { return color_; }
  void set_color(Color c);
  TextAnchor anchor() const { return anchor_; }
  void set_anchor(TextAnchor a);
  float characterSize() const { return characterSize_; }
  void set_characterSize(float s);

  // The laid-out mesh (rebuilt on read after a change).
  const Mesh& mesh();

 private:
  void Rebuild();

  std::string text_;
  int fontSize_ = 0;  // 0: the font's own size
  Ref<Font> font_;
  Color color_ = Color::white();
  TextAnchor anchor_ = TextAnchor::UpperLeft;
  float characterSize_ = 1;
  bool dirty_ = true;
  std::unique_ptr<Mesh> mesh_;
  std::unique_ptr<TextGenerator> generator_;
};

}  // namespace engine
