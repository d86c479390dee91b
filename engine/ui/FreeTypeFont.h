#pragma once
// FreeTypeFont: a font with real glyphs, read from a TrueType/OpenType file
// through FreeType. Glyphs are rendered on first use at whole pixel sizes into
// a shared 1024 x 1024 atlas (white, coverage in alpha) that never moves a
// glyph once placed, so meshes built earlier stay valid; the text generator
// lays text out on the same metrics the glyphs are drawn with. Fonts opened
// under several names share one face and one atlas.

#include "engine/render/Texture2D.h"
#include "engine/ui/Font.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class FreeTypeFont final : public Font {
  ENGINE_TYPE(FreeTypeFont)

 public:
  struct Face;
  FreeTypeFont(std::shared_ptr<Face> face, std::string name);
  ~FreeTypeFont() override;

  // The font file at path (its first face) under name; null when FreeType
  // cannot read it. The font lives as long as the process.
  static FreeTypeFont* Open(const std::string& path, std::string name);
  // The same glyphs under another name.
  FreeTypeFont* Alias(std::string name) const;

  // The installed font with Chinese coverage: WenQuanYi Micro Hei where Debian
  // puts it, else what fontconfig matches for Chinese; empty when neither.
  static std::string FindSystemFont();
  // Makes Font::Named give every name a font drawing from path; false (the
  // built-in metrics stay) when the file cannot be read.
  static bool InstallAsDefault(const std::string& path);

  bool GetGlyph(char32_t c, float size, FontStyle style, GlyphInfo& out) const override;
  float ascent(float size) const override;
  float descent(float size) const override;
  float lineHeight(float size) const override;
  Texture* texture() const override;

  // Family name from the font file.
  std::string familyName() const;

 private:
  std::shared_ptr<Face> face_;
};

}  // namespace engine
