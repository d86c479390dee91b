#pragma once
// Font: glyph metrics and the texture glyphs are drawn from. The built-in font
// has fixed metrics (no rasterizer): every glyph fills an em-relative box, an
// ordinary character advancing half an em and a wide one (CJK, full-width
// forms, em spaces) a whole em; ascent 0.8 em, descent 0.2 em, line height
// 1 em. A font with real glyphs derives from this class and overrides the
// metric functions.

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/render/Texture.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// One glyph at a given pixel size, relative to the pen position on the baseline.
struct GlyphInfo {
  float advance = 0;
  float minX = 0, maxX = 0;  // horizontal extent of the glyph box
  float minY = 0, maxY = 0;  // vertical extent (up is positive)
  Vector2 uvBottomLeft{0, 0};
  Vector2 uvTopRight{1, 1};
  bool visible = false;  // whitespace and control characters draw nothing
};

class Font : public Object {
  ENGINE_TYPE(Font)

 public:
  explicit Font(std::string name);

  // Metrics of code point c at size pixels; false when the font lacks it
  // (the generator then treats it as a box of the fallback width).
  virtual bool GetGlyph(char32_t c, float size, FontStyle style, GlyphInfo& out) const;
  virtual float ascent(float size) const { return 0.8f * size; }
  virtual float descent(float size) const { return 0.2f * size; }
  virtual float lineHeight(float size) const { return size; }
  virtual Texture* texture() const;
  int fontSize = 16;
  bool dynamic = true;

  // A shared font with the built-in metrics under that name; fonts named in
  // scene files and bundles resolve here until real font assets exist.
  static Font* Named(std::string_view name);
  // The default font ("Default").
  static Font* builtin() { return Named("Default"); }
  // Where Named looks first: a font with real glyphs for a name, or null to
  // keep the built-in metrics. Hosts install one when a font file is found;
  // an empty function goes back to the built-in fonts.
  static void SetResolver(std::function<Font*(std::string_view name)> resolver);
  // Whether code point c advances a whole em in the built-in metrics.
  static bool IsWide(char32_t c);
};

}  // namespace engine
