/*
 * Rasterizes glyphs with FreeType on demand and packs them into one atlas texture. A Face holds
 * the library, the font face, the atlas and the glyph cache, and is shared by every alias of the
 * font, so a glyph is rendered once per pixel size and weight. GetGlyph rounds the size, asks
 * Render for the cached or new glyph and scales the result back; the line metrics come straight
 * from the face. InstallAsDefault routes font names here through the resolver.
 */
#include "engine/ui/FreeTypeFont.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/render/BuiltinStore.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace engine {
namespace {

constexpr int kAtlasSize = 1024;
constexpr int kPadding = 1;  // transparent border so bilinear samples stay inside a glyph

struct LibraryDeleter {
  void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

}  // namespace

struct FreeTypeFont::Face {
  // Must stay declared before face: members are destroyed in reverse order, and the face has to be
  // released while its library still exists.
  std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter> library;
  std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter> face;
  Texture2D* atlas = nullptr;  // made on first use: 4 MB a text-free run never touches
  std::unordered_map<uint64_t, GlyphInfo> glyphs;
  int penX = kPadding, penY = kPadding, rowHeight = 0;  // shelf packing, bottom row up
  int pixelSize = 0;
  bool fullLogged = false;

  // The size is state of the shared face, so it must be set before a glyph is loaded. A width of 0
  // means the same as the height.
  bool SetSize(int px) {
    if (px == pixelSize) return true;
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(px)) != 0) return false;
    pixelSize = px;
    return true;
  }

  Texture2D* Atlas() {
    if (!atlas) {
      // Texels start white with zero alpha, so filtering at a glyph's edge fades the alpha without
      // darkening the colour.
      atlas = BuiltinStore().Create<Texture2D>(
          kAtlasSize, kAtlasSize,
          std::vector<Color32>(static_cast<size_t>(kAtlasSize) * kAtlasSize, Color32(255, 255, 255, 0)), "FontAtlas");
      atlas->filterMode = FilterMode::Bilinear;
    }
    return atlas;
  }

  // Room for a w x h bitmap; false when the atlas is full.
  bool Place(int w, int h, int& x, int& y) {
    // Starts a new shelf when the row is full. With penX 1000 and w 30, 1031 exceeds 1024, so penX
    // returns to 1 and a row 20 high at penY 1 moves penY to 22.
    if (penX + w + kPadding > kAtlasSize) {
      penX = kPadding;
      penY += rowHeight + kPadding;
      rowHeight = 0;
    }
    if (penY + h + kPadding > kAtlasSize || w + 2 * kPadding > kAtlasSize) return false;
    x = penX;
    y = penY;
    penX += w + kPadding;
    rowHeight = std::max(rowHeight, h);
    return true;
  }

  // Returns the cached glyph or renders it; null when FreeType fails, which is not cached and so
  // is tried again. The pointer stays valid as the map grows, because rehashing does not move its
  // elements.
  const GlyphInfo* Render(char32_t c, int px, bool bold) {
    // A code point fits in 21 bits and the size is at most 512, so the three parts do not overlap.
    uint64_t key = static_cast<uint64_t>(c) | (static_cast<uint64_t>(px) << 21) | (static_cast<uint64_t>(bold) << 40);
    if (auto it = glyphs.find(key); it != glyphs.end()) return &it->second;
    GlyphInfo info;
    if (!SetSize(px)) return nullptr;
    // An unmapped character gives index 0, the font's missing-glyph shape, which is then rendered
    // like any other.
    FT_UInt index = FT_Get_Char_Index(face.get(), c);
    if (FT_Load_Glyph(face.get(), index, FT_LOAD_DEFAULT) != 0) return nullptr;
    FT_GlyphSlot slot = face->glyph;
    float extra = 0;
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // In 1/64 pixel: size 24 gives 64, one pixel; size 8 gives 21, raised to 32, half a pixel.
      // The advance is widened by the same amount, since emboldening changes only the outline.
      FT_Pos strength = std::max<FT_Pos>(32, px * 64 / 24);
      FT_Outline_Embolden(&slot->outline, strength);
      extra = static_cast<float>(strength) / 64.0f;
    }
    info.advance = static_cast<float>(slot->advance.x) / 64.0f + extra;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
    const FT_Bitmap& bm = slot->bitmap;
    int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    // A blank such as a space has no bitmap; it is cached with its advance and stays invisible. A
    // glyph that finds no room is cached the same way, so the layout holds.
    if (w > 0 && h > 0) {
      int ax = 0, ay = 0;
      if (!Place(w, h, ax, ay)) {
        if (!fullLogged) Log::Warning("font atlas full: glyphs not drawn from now on");
        fullLogged = true;
      } else {
        // Bitmap rows run top-down, the atlas's bottom-up.
        Texture2D* atlas = Atlas();
        for (int row = 0; row < h; ++row) {
          // The pitch is the byte distance between rows and can differ from the width.
          const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
          for (int col = 0; col < w; ++col)
            atlas->SetPixel(ax + col, ay + h - 1 - row, Color(1, 1, 1, static_cast<float>(src[col]) / 255.0f));
        }
        info.visible = true;
        info.minX = static_cast<float>(slot->bitmap_left);
        info.maxX = info.minX + w;
        info.maxY = static_cast<float>(slot->bitmap_top);
        // With a top of 12 and 15 rows, minY is -3: the glyph reaches three pixels below the
        // baseline.
        info.minY = info.maxY - h;
        info.uvBottomLeft = {static_cast<float>(ax) / kAtlasSize, static_cast<float>(ay) / kAtlasSize};
        info.uvTopRight = {static_cast<float>(ax + w) / kAtlasSize, static_cast<float>(ay + h) / kAtlasSize};
      }
    }
    return &glyphs.emplace(key, info).first->second;
  }
};

FreeTypeFont::FreeTypeFont(std::shared_ptr<Face> face, std::string name)
    : Font(std::move(name)), face_(std::move(face)) {}

FreeTypeFont::~FreeTypeFont() = default;

FreeTypeFont* FreeTypeFont::Open(const std::string& path, std::string name) {
  auto face = std::make_shared<Face>();
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return nullptr;
  // Each handle gets its owner at once, so the early returns below release it.
  face->library.reset(lib);
  FT_Face f = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &f) != 0) return nullptr;
  face->face.reset(f);
  // The ascent, descent and line height divide by units_per_EM, which is meaningful for scalable
  // faces only.
  if (!FT_IS_SCALABLE(f)) return nullptr;
  return BuiltinStore().Create<FreeTypeFont>(std::move(face), std::move(name));
}

FreeTypeFont* FreeTypeFont::Alias(std::string name) const {
  return BuiltinStore().Create<FreeTypeFont>(face_, std::move(name));
}

std::string FreeTypeFont::FindSystemFont() {
  static const std::array<const char*, 3> known = {
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
  };
  for (const char* p : known)
    if (fs::Exists(p)) return p;
  // A fixed query: nothing from outside reaches the command line.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("fc-match -f '%{file}' ':lang=zh-cn' 2>/dev/null", "r"), &pclose);
  if (!pipe) return {};
  std::string out;
  std::array<char, 256> buf{};
  while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe.get())) out.append(buf.data(), n);
  return !out.empty() && fs::Exists(out) ? out : std::string();
}

bool FreeTypeFont::InstallAsDefault(const std::string& path) {
  FreeTypeFont* first = Open(path, "Default");
  if (!first) return false;
  auto names = std::make_shared<std::unordered_map<std::string, Ref<Font>>>();
  (*names)["Default"] = first;
  // Each new name gets one alias, kept in the map so later lookups return the same font. The map
  // is behind a shared_ptr so that copies of the function share it.
  Font::SetResolver([names, first = Ref<Font>(first)](std::string_view name) -> Font* {
    auto& slot = (*names)[std::string(name)];
    if (!slot && first) slot = static_cast<FreeTypeFont*>(first.get())->Alias(std::string(name));
    return slot.get();
  });
  return true;
}

namespace {
// The upper limit bounds the glyph bitmaps; larger text is scaled up from 512 in GetGlyph.
int PixelSize(float size) { return std::clamp(static_cast<int>(std::lround(size)), 1, 512); }
}  // namespace

bool FreeTypeFont::GetGlyph(char32_t c, float size, FontStyle style, GlyphInfo& out) const {
  out = GlyphInfo{};
  if (c == '\n' || c == '\r') return true;
  int px = PixelSize(size);
  // Makes up for the rounding: size 14.4 uses glyphs of 14 pixels, scaled by about 1.029.
  float scale = size / static_cast<float>(px);
  bool bold = (static_cast<int>(style) & 1) != 0;
  // A tab borrows the space glyph and takes four times its advance.
  char32_t shown = c == '\t' ? U' ' : c;
  const GlyphInfo* g = face_->Render(shown, px, bold);
  if (!g) return false;
  out = *g;
  if (c == '\t') out.advance *= 4;
  if (scale != 1.0f) {
    out.advance *= scale;
    out.minX *= scale, out.maxX *= scale, out.minY *= scale, out.maxY *= scale;
  }
  return true;
}

// Font units become pixels at the exact size, without rounding: an ascender of 1900 in a 2048-unit
// em gives about 14.8 at size 16.
float FreeTypeFont::ascent(float size) const {
  FT_Face f = face_->face.get();
  return static_cast<float>(f->ascender) * size / f->units_per_EM;
}

float FreeTypeFont::descent(float size) const {
  FT_Face f = face_->face.get();
  // FreeType counts down from the baseline as negative, while Font expects a positive descent.
  return static_cast<float>(-f->descender) * size / f->units_per_EM;
}

float FreeTypeFont::lineHeight(float size) const {
  FT_Face f = face_->face.get();
  return static_cast<float>(f->height) * size / f->units_per_EM;
}

// Asking for the texture creates the atlas if no glyph has been drawn yet.
Texture* FreeTypeFont::texture() const { return face_->Atlas(); }

std::string FreeTypeFont::familyName() const {
  const char* n = face_->face->family_name;
  return n ? n : "";
}

}  // namespace engine
