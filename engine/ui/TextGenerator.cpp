/*
 * Lays a UTF-8 string out as one quad per character, with simple markup, word wrap, truncation and
 * alignment. Populate decodes the text, settles the font size and calls Layout, which styles the
 * characters, breaks lines, measures them and places them, in that order. The results stay in the
 * members until a request with other text or settings replaces them; the preferred-size queries
 * take the same path and so overwrite them too. Create builds the generator through a replaceable
 * factory.
 */
#include "engine/ui/TextGenerator.h"

#include <algorithm>
#include <cstdlib>

namespace engine {
namespace {

// A function-local static is built on first use, so the factory can be set or read during static
// initialisation elsewhere.
std::function<std::unique_ptr<TextGenerator>()>& Factory() {
  static std::function<std::unique_ptr<TextGenerator>()> factory;
  return factory;
}

// There is one for each decoded character, markup included, so glyph indices equal positions in
// the decoded text.
struct Glyph {
  char32_t c;
  bool markup = false;
  float size = 0;
  Color32 color;
  FontStyle style = FontStyle::Normal;
  GlyphInfo info;
};

// The open tags at one point of the text. The innermost size or colour is last, and closing it
// returns to the enclosing one; bold and italic are counted, so nested tags need as many closings.
struct Style {
  std::vector<float> sizes;
  std::vector<Color32> colors;
  int bold = 0;
  int italic = 0;
};

// Takes a colour name, #RRGGBB or #RRGGBBAA, optionally in double quotes. out is written only on
// success.
bool ParseColor(std::u32string_view v, Color32& out) {
  std::string s;
  for (char32_t c : v) {
    if (c > 127) return false;
    s += static_cast<char>(c);
  }
  // A lone quote is both first and last character; the size test keeps size() - 2 from wrapping
  // round.
  if (!s.empty() && s[0] == '"' && s.back() == '"' && s.size() >= 2) s = s.substr(1, s.size() - 2);
  static const std::pair<const char*, Color32> kNames[] = {
      {"red", {255, 0, 0, 255}},       {"green", {0, 128, 0, 255}},     {"blue", {0, 0, 255, 255}},
      {"white", {255, 255, 255, 255}}, {"black", {0, 0, 0, 255}},       {"yellow", {255, 255, 0, 255}},
      {"cyan", {0, 255, 255, 255}},    {"magenta", {255, 0, 255, 255}}, {"grey", {128, 128, 128, 255}},
      {"gray", {128, 128, 128, 255}},  {"orange", {255, 165, 0, 255}},  {"purple", {128, 0, 128, 255}},
  };
  for (const auto& [name, color] : kNames) {
    if (s == name) {
      out = color;
      return true;
    }
  }
  if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
  for (size_t i = 1; i < s.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  unsigned long v32 = std::strtoul(s.c_str() + 1, nullptr, 16);
  // Six digits get full alpha: #FF8000 becomes 0xFF8000FF, which is then unpacked from red in the
  // top byte down.
  if (s.size() == 7) v32 = (v32 << 8) | 0xFF;
  out = Color32(static_cast<uint8_t>(v32 >> 24), static_cast<uint8_t>(v32 >> 16), static_cast<uint8_t>(v32 >> 8),
                static_cast<uint8_t>(v32));
  return true;
}

// Applies the tag text[open+1 .. close) to style; false when it is no tag.
bool ApplyTag(std::u32string_view tag, Style& style, float scale) {
  auto is = [&](std::u32string_view w) { return tag == w; };
  if (is(U"b")) return ++style.bold, true;
  if (is(U"i")) return ++style.italic, true;
  // A closing tag with nothing open returns false, so Layout shows it as ordinary text.
  if (is(U"/b")) return style.bold > 0 ? (--style.bold, true) : false;
  if (is(U"/i")) return style.italic > 0 ? (--style.italic, true) : false;
  if (is(U"/color")) return style.colors.empty() ? false : (style.colors.pop_back(), true);
  if (is(U"/size")) return style.sizes.empty() ? false : (style.sizes.pop_back(), true);
  if (tag.starts_with(U"color=")) {
    Color32 c;
    if (!ParseColor(tag.substr(6), c)) return false;
    style.colors.push_back(c);
    return true;
  }
  if (tag.starts_with(U"size=")) {
    std::string n;
    for (char32_t c : tag.substr(5)) {
      if (c > 127) return false;
      n += static_cast<char>(c);
    }
    char* end = nullptr;
    float v = std::strtof(n.c_str(), &end);
    // The whole value must be a number: 12px stops at the p and is refused, as are zero and
    // negative sizes.
    if (n.empty() || *end != '\0' || v <= 0) return false;
    // Stored in scaled pixels like the base size, so size=20 at scale 2 is kept as 40.
    style.sizes.push_back(v * scale);
    return true;
  }
  return false;
}

}  // namespace

std::u32string TextGenerator::Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the sequence length: 0xE2 >> 4 is 14, so three bytes. A
    // stray continuation byte gives 0.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // A bad lead byte or a sequence cut off by the end yields one replacement character and skips
    // a single byte, so decoding picks up again at the next valid lead byte.
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80) ok = false;
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      c = (c << 6) | (cb & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += len;
  }
  return out;
}

std::string TextGenerator::Encode(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::unique_ptr<TextGenerator> TextGenerator::Create() {
  auto& f = Factory();
  return f ? f() : std::make_unique<TextGenerator>();
}

void TextGenerator::SetFactory(std::function<std::unique_ptr<TextGenerator>()> factory) {
  Factory() = std::move(factory);
}

bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& settings) {
  // The same text and settings reuse the stored layout. The result tells whether there are
  // vertices, not whether the text fitted.
  if (valid_ && text == lastText_ && settings == lastSettings_) return !verts_.empty();
  lastText_ = std::string(text);
  lastSettings_ = settings;
  valid_ = true;
  std::u32string chars = Decode(text);
  if (settings.resizeTextForBestFit) {
    int lo = std::min(settings.resizeTextMinSize, settings.resizeTextMaxSize);
    bool done = false;
    // Tries sizes from the largest down and stops at the first that fits; each try clears the one
    // before, so the members hold the last size tried.
    for (int size = settings.resizeTextMaxSize; size >= lo && !done; --size) done = Layout(chars, settings, size);
    if (!done) Layout(chars, settings, lo);
  } else {
    Layout(chars, settings, settings.fontSize);
  }
  return !verts_.empty();
}

float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  // With both overflows on, only line breaks end a line, and the result is the widest line in
  // scaled pixels.
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.updateBounds = true;
  Populate(text, s);
  return extents_.width;
}

float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  // The horizontal mode is kept so that text wraps at the given width, while dropping truncation
  // lets every line count.
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.updateBounds = true;
  Populate(text, s);
  return extents_.height;
}

bool TextGenerator::Layout(const std::u32string& text, const TextGenerationSettings& settings, int fontSize) {
  verts_.clear();
  chars_.clear();
  lines_.clear();
  extents_ = {};
  usedSize_ = fontSize;
  const Font* font = settings.font ? settings.font : Font::builtin();
  float scale = settings.scaleFactor > 0 ? settings.scaleFactor : 1.0f;
  float baseSize = static_cast<float>(fontSize) * scale;
  Vector2 ext = settings.generationExtents * scale;
  Color32 baseColor = Color32::From(settings.color);

  // 1. Characters with their style; markup characters draw nothing.
  std::vector<Glyph> glyphs(text.size());
  Style style;
  for (size_t i = 0; i < text.size();) {
    if (settings.richText && text[i] == '<') {
      // An unclosed or unknown tag falls through, and its < becomes an ordinary character.
      size_t close = text.find('>', i + 1);
      if (close != std::u32string::npos &&
          ApplyTag(std::u32string_view(text).substr(i + 1, close - i - 1), style, scale)) {
        for (size_t k = i; k <= close; ++k) {
          glyphs[k].c = text[k];
          glyphs[k].markup = true;
        }
        i = close + 1;
        continue;
      }
    }
    Glyph& g = glyphs[i];
    g.c = text[i];
    g.size = style.sizes.empty() ? baseSize : style.sizes.back();
    g.color = style.colors.empty() ? baseColor : style.colors.back();
    // Bit 1 is bold and bit 2 italic, so tags add to the base style: an italic tag in bold text
    // gives 3.
    int st = static_cast<int>(settings.fontStyle) | (style.bold ? 1 : 0) | (style.italic ? 2 : 0);
    g.style = static_cast<FontStyle>(st);
    // A character the font lacks gets a visible box half as wide as its size, so it still takes up
    // room and can wrap.
    if (!font->GetGlyph(g.c, g.size, g.style, g.info)) {
      g.info.advance = 0.5f * g.size;
      g.info.maxX = g.info.advance;
      g.info.minY = -font->descent(g.size);
      g.info.maxY = font->ascent(g.size);
      g.info.visible = true;
    }
    ++i;
  }

  // 2. Lines: explicit breaks, then word wrap within the extents' width.
  struct Line {
    // A half-open range of glyph indices. Each line starts where the one before ended, so no
    // character is lost between them.
    size_t start, end;
  };
  std::vector<Line> lines;
  bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap && ext.x > 0;
  bool fitsWidth = true;
  size_t start = 0;
  float width = 0;
  size_t lastSpace = SIZE_MAX;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    if (g.markup) continue;
    if (g.c == '\n') {
      // The break belongs to the line it ends, so it still gets its entry in the output.
      lines.push_back({start, i + 1});
      start = i + 1;
      width = 0;
      lastSpace = SIZE_MAX;
      continue;
    }
    float adv = g.info.advance;
    // Only a visible glyph can force a wrap, so trailing spaces hang past the edge. Requiring
    // width > 0 puts something on every line, however narrow the area, and the small tolerance
    // absorbs float rounding.
    if (wrap && g.info.visible && width + adv > ext.x + 0.001f && width > 0) {
      // Breaks after the last space, or inside the word when the line has none. With width 50 and
      // advances of 10, "abc defg" overflows at e: the line ends after the space, and d moves down
      // with its width of 10.
      if (lastSpace != SIZE_MAX && lastSpace >= start) {
        lines.push_back({start, lastSpace + 1});
        start = lastSpace + 1;
      } else {
        lines.push_back({start, i});
        start = i;
      }
      width = 0;
      for (size_t k = start; k < i; ++k)
        if (!glyphs[k].markup) width += glyphs[k].info.advance;
      lastSpace = SIZE_MAX;
    }
    // Wrapping cannot help a glyph wider than the area, so the layout is reported as not fitting
    // and best fit tries a smaller size.
    if (wrap && g.info.visible && adv > ext.x + 0.001f) fitsWidth = false;
    if (!g.info.visible && g.c != '\t') lastSpace = i;
    width += adv;
  }
  // A text ending in a line break ends with an empty line.
  if (!glyphs.empty()) lines.push_back({start, glyphs.size()});

  // 3. Line heights; truncation drops the lines that do not fit vertically.
  struct Metrics {
    float size, height, ascent, width;
  };
  std::vector<Metrics> metrics;
  float total = 0;
  bool fitsHeight = true;
  bool truncate = settings.verticalOverflow == VerticalWrapMode::Truncate;
  for (size_t li = 0; li < lines.size(); ++li) {
    float maxSize = 0, w = 0, visibleEnd = 0;
    for (size_t k = lines[li].start; k < lines[li].end; ++k) {
      const Glyph& g = glyphs[k];
      if (g.markup) continue;
      maxSize = std::max(maxSize, g.size);
      w += g.info.advance;
      // The width stops at the last visible glyph, so trailing spaces do not shift centred or
      // right-aligned text.
      if (g.info.visible) visibleEnd = w;
    }
    // A line without characters, such as the one after a final break, takes its height from the
    // base size.
    if (maxSize == 0) maxSize = baseSize;
    Metrics m{maxSize, font->lineHeight(maxSize), font->ascent(maxSize), visibleEnd};
    float needed = total + m.height;  // total so far includes the spacing of earlier lines
    if (truncate && needed > ext.y + 0.001f) {
      fitsHeight = false;
      // Drops this line and all after it, leaving as many lines as metrics; the placement loop
      // indexes both together.
      lines.resize(li);
      break;
    }
    metrics.push_back(m);
    // Three lines of height 20 at spacing 1.5 add up to 90; the correction after the loop takes
    // off the last 10, giving 80.
    total += m.height * settings.lineSpacing;
  }
  // The last line adds no spacing below itself.
  if (!metrics.empty()) total -= metrics.back().height * (settings.lineSpacing - 1);

  // 4. Placement within the extents, one quad per character.
  float x0 = -settings.pivot.x * ext.x, y0 = -settings.pivot.y * ext.y;
  int anchor = static_cast<int>(settings.textAnchor);
  // The anchors are numbered row by row, three to a row: MiddleRight is 5, so column 2 and row 1.
  int col = anchor % 3, row = anchor / 3;
  // y grows upwards, so the top row starts at the upper edge and the bottom row starts one text
  // height above the lower edge.
  float top = row == 0 ? y0 + ext.y : row == 1 ? y0 + ext.y * 0.5f + total * 0.5f : y0 + total;
  float maxWidth = 0;
  float lineTop = top;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Metrics& m = metrics[li];
    float lineX = col == 0 ? x0 : col == 1 ? x0 + (ext.x - m.width) * 0.5f : x0 + ext.x - m.width;
    float baseline = lineTop - m.ascent;
    lines_.push_back({static_cast<int>(lines[li].start), m.height, lineTop, m.height * (settings.lineSpacing - 1)});
    maxWidth = std::max(maxWidth, m.width);
    float pen = lineX;
    for (size_t k = lines[li].start; k < lines[li].end; ++k) {
      const Glyph& g = glyphs[k];
      chars_.push_back({{pen, baseline}, g.markup ? 0 : g.info.advance});
      UIVertex q[4];
      // All four corners start at the pen. Markup and spaces keep this empty quad, so character i
      // owns the vertices from 4 * i.
      for (auto& v : q) {
        v.position = {pen, baseline, 0};
        v.color = g.markup ? baseColor : g.color;
      }
      if (!g.markup && g.info.visible) {
        // Italic shifts the top edge right by a fifth of the glyph's height, so a glyph 20 high
        // leans by 4 while its bottom edge stays put.
        float slant = (static_cast<int>(g.style) & 2) ? 0.2f * (g.info.maxY - g.info.minY) : 0;
        q[0].position = {pen + g.info.minX + slant, baseline + g.info.maxY, 0};
        q[1].position = {pen + g.info.maxX + slant, baseline + g.info.maxY, 0};
        q[2].position = {pen + g.info.maxX, baseline + g.info.minY, 0};
        q[3].position = {pen + g.info.minX, baseline + g.info.minY, 0};
        q[0].uv0 = {g.info.uvBottomLeft.x, g.info.uvTopRight.y};
        q[1].uv0 = g.info.uvTopRight;
        q[2].uv0 = {g.info.uvTopRight.x, g.info.uvBottomLeft.y};
        q[3].uv0 = g.info.uvBottomLeft;
      }
      for (auto& v : q) verts_.push_back(v);
      if (!g.markup) pen += g.info.advance;
    }
    lineTop -= m.height * settings.lineSpacing;
  }
  // Aligns the widest line as the lines themselves were, so the extents enclose the block; their y
  // is its bottom edge.
  float left = col == 0 ? x0 : col == 1 ? x0 + (ext.x - maxWidth) * 0.5f : x0 + ext.x - maxWidth;
  extents_ = {left, top - total, maxWidth, total};
  // Best fit stops on this result. Without wrapping the width counts as fitting, however long the
  // lines are.
  return fitsWidth && fitsHeight;
}

}  // namespace engine
