/*
 * Supplies box metrics computed from the character and size alone, and shared fonts looked up by
 * name. Named asks the installed resolver first and falls back to a cache of built-in fonts.
 */
#include "engine/ui/Font.h"

#include "engine/render/BuiltinStore.h"
#include "engine/render/Texture2D.h"

#include <unordered_map>

namespace engine {

Font::Font(std::string name) : Object(std::move(name)) {}

bool Font::IsWide(char32_t c) {
  return c == 0x2001 || c == 0x2003 || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFF) ||
         c == 0x2589;
}

// The style is ignored and no character is reported as lacking. At size 20 a letter advances 10
// and a wide character 20, with a box from -4 to 16.
bool Font::GetGlyph(char32_t c, float size, FontStyle, GlyphInfo& out) const {
  out = GlyphInfo{};
  if (c == '\t') {
    out.advance = 2.0f * size;
    return true;
  }
  if (c == '\n' || c == '\r') return true;
  out.advance = (IsWide(c) ? 1.0f : 0.5f) * size;
  // Tested apart from the width: 0x2003 advances a whole em yet draws nothing.
  bool whitespace = c == ' ' || c == 0x3000 || (c >= 0x2000 && c <= 0x200B) || c == 0xA0 || c < 0x20;
  if (whitespace) return true;
  out.visible = true;
  out.minX = 0;
  out.maxX = out.advance;
  out.minY = -descent(size);
  out.maxY = ascent(size);
  return true;
}

Texture* Font::texture() const { return Texture2D::whiteTexture(); }

namespace {
std::function<Font*(std::string_view)>& Resolver() {
  static std::function<Font*(std::string_view)> resolver;
  return resolver;
}
}  // namespace

void Font::SetResolver(std::function<Font*(std::string_view name)> resolver) { Resolver() = std::move(resolver); }

Font* Font::Named(std::string_view name) {
  // Asked on every call, so a resolver installed later takes precedence over fonts already cached.
  if (Resolver()) {
    if (Font* f = Resolver()(name)) return f;
  }
  static std::unordered_map<std::string, Ref<Font>> fonts;
  auto& slot = fonts[std::string(name)];
  if (!slot) slot = BuiltinStore().Create<Font>(std::string(name));
  return slot.get();
}

}  // namespace engine
