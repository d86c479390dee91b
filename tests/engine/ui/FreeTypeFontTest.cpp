/*
 * Checks a FreeType font at three levels: the metrics and atlas coordinates it reports, the quads
 * TextGenerator builds from them, and the pixels Rasterizer paints from those quads. These tests
 * share one font that is opened on first use, and they skip themselves when the machine has none.
 * The last test works on the process-wide font resolver instead and leaves it empty, so that named
 * fonts no longer resolve to FreeType ones.
 */
#include "engine/render/Rasterizer.h"
#include "engine/render/TextureSampler.h"
#include "engine/ui/FreeTypeFont.h"
#include "engine/ui/TextGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace {

FreeTypeFont* SystemFont() {
  // The static is initialised once, so a failed search is remembered as null too and is not
  // repeated by each test.
  static FreeTypeFont* font = [] {
    std::string path = FreeTypeFont::FindSystemFont();
    return path.empty() ? nullptr : FreeTypeFont::Open(path, "TestFont");
  }();
  return font;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper. It also declares the local `font` that the test goes on to use, and
// the closing cast takes the caller's semicolon.
#define REQUIRE_FONT()                                                \
  FreeTypeFont* font = SystemFont();                                  \
  if (!font) GTEST_SKIP() << "no CJK font installed (tools/deps.sh)"; \
  static_cast<void>(0)

TEST(FreeTypeFontTest, MetricsScaleWithSizeAndCoverChinese) {
  REQUIRE_FONT();
  EXPECT_FALSE(font->familyName().empty());
  EXPECT_GT(font->ascent(20), 10);
  EXPECT_GT(font->descent(20), 0);
  EXPECT_GE(font->lineHeight(20), font->ascent(20) + font->descent(20) - 0.01f);
  EXPECT_NEAR(font->ascent(40), 2 * font->ascent(20), 1e-3);

  GlyphInfo han, latin, space;
  ASSERT_TRUE(font->GetGlyph(U'中', 20, FontStyle::Normal, han));
  ASSERT_TRUE(font->GetGlyph(U'i', 20, FontStyle::Normal, latin));
  ASSERT_TRUE(font->GetGlyph(U' ', 20, FontStyle::Normal, space));
  EXPECT_TRUE(han.visible);
  EXPECT_NEAR(han.advance, 20, 2);  // a full em
  EXPECT_LT(latin.advance, han.advance);
  EXPECT_FALSE(space.visible);
  EXPECT_GT(space.advance, 0);
  GlyphInfo bold;
  ASSERT_TRUE(font->GetGlyph(U'中', 20, FontStyle::Bold, bold));
  // Bold has to widen the advance as well as the strokes, so the bold glyph takes more room on the
  // line.
  EXPECT_GT(bold.advance, han.advance);
}

TEST(FreeTypeFontTest, GlyphCoverageLandsInTheAtlasWhereItsCoordinatesPoint) {
  REQUIRE_FONT();
  GlyphInfo g;
  ASSERT_TRUE(font->GetGlyph(U'一', 32, FontStyle::Normal, g));  // a single horizontal stroke
  ASSERT_TRUE(g.visible);
  TextureSampler atlas(font->texture());
  // Somewhere along the stroke's middle row the glyph is inked; outside its box it is clear.
  float midU = (g.uvBottomLeft.x + g.uvTopRight.x) * 0.5f;
  // The stroke's exact row depends on the installed font, so 17 points from the bottom to the top
  // of the box are sampled and the strongest one counts.
  float best = 0;
  for (int i = 0; i <= 16; ++i) {
    float v = g.uvBottomLeft.y + (g.uvTopRight.y - g.uvBottomLeft.y) * i / 16.0f;
    best = std::max(best, atlas.Sample(midU, v).a);
  }
  EXPECT_GT(best, 0.9f);
  // Same glyph again: the same place in the atlas.
  GlyphInfo again;
  ASSERT_TRUE(font->GetGlyph(U'一', 32, FontStyle::Normal, again));
  EXPECT_EQ(again.uvBottomLeft, g.uvBottomLeft);
}

TEST(FreeTypeFontTest, TheGeneratorLaysOutOnTheFontsAdvancesAndBaseline) {
  REQUIRE_FONT();
  TextGenerator gen;
  TextGenerationSettings s;
  s.font = font;
  s.fontSize = 24;
  s.generationExtents = {400, 100};
  // With the pivot at zero the area runs from y = 0 at the bottom to y = 100 at the top, which the
  // baseline check below relies on.
  s.pivot = {0, 0};
  s.textAnchor = TextAnchor::UpperLeft;
  ASSERT_TRUE(gen.Populate("Hi中文", s));
  // Characters are counted by code point: the string takes 8 bytes in UTF-8 but makes 4
  // characters.
  ASSERT_EQ(gen.characterCount(), 4);
  float pen = 0;
  const char32_t text[] = U"Hi中文";
  for (int i = 0; i < 4; ++i) {
    GlyphInfo g;
    font->GetGlyph(text[i], 24, FontStyle::Normal, g);
    EXPECT_NEAR(gen.characters()[i].cursorPos.x, pen, 1e-3) << i;
    // The quad spans the glyph box around the baseline.
    EXPECT_NEAR(gen.verts()[4 * i].position.y, gen.characters()[i].cursorPos.y + g.maxY, 1e-3) << i;
    // Each character owns four vertices, so character i starts at 4 * i; its vertex 0 lies on the
    // top edge and its vertex 3 on the bottom edge.
    EXPECT_NEAR(gen.verts()[4 * i + 3].position.y, gen.characters()[i].cursorPos.y + g.minY, 1e-3) << i;
    pen += g.advance;
  }
  // First baseline one ascent below the top of the area.
  EXPECT_NEAR(gen.characters()[0].cursorPos.y, 100 - font->ascent(24), 1e-3);
  EXPECT_NEAR(gen.lines()[0].height, font->lineHeight(24), 1e-3);
}

TEST(FreeTypeFontTest, DrawnTextSitsOnItsBaseline) {
  REQUIRE_FONT();
  TextGenerator gen;
  TextGenerationSettings s;
  s.font = font;
  s.fontSize = 32;
  s.color = Color::black();
  s.generationExtents = {200, 60};
  s.pivot = {0, 0};
  ASSERT_TRUE(gen.Populate("H", s));
  FrameBuffer fb(200, 60);
  fb.Clear(Color32(255, 255, 255, 255));
  std::vector<RasterVertex> verts;
  // The zero pivot puts the text's origin at the frame buffer's corner, so positions are copied
  // without an offset.
  for (const UIVertex& v : gen.verts()) {
    RasterVertex r;
    r.x = v.position.x;
    r.y = v.position.y;
    r.color = v.color.ToColor();
    r.uv = v.uv0;
    verts.push_back(r);
  }
  std::vector<uint32_t> idx{0, 1, 2, 2, 3, 0};
  RasterState st;
  st.texture = font->texture();
  Rasterizer().DrawTriangles(fb, verts, idx, st);
  int lowest = -1, highest = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (fb.Pixel(x, y).r < 128) {
        // Rows are scanned upwards, so the first dark row is the lowest and the last one seen
        // stays as the highest.
        if (lowest < 0) lowest = y;
        highest = y;
      }
  float baseline = gen.characters()[0].cursorPos.y;
  GlyphInfo g;
  font->GetGlyph(U'H', 32, FontStyle::Normal, g);
  ASSERT_GE(lowest, 0) << "nothing drawn";
  EXPECT_NEAR(lowest, baseline, 1.0f);                // the H stands on the baseline
  // `highest` is a row index, so its upper edge is one more.
  EXPECT_NEAR(highest + 1, baseline + g.maxY, 1.0f);  // and reaches its cap height
}

TEST(FreeTypeFontTest, InstalledAsDefaultEveryNamedFontDrawsItsGlyphs) {
  std::string path = FreeTypeFont::FindSystemFont();
  if (path.empty()) GTEST_SKIP() << "no CJK font installed";
  ASSERT_TRUE(FreeTypeFont::InstallAsDefault(path));
  Font* a = Font::Named("Arial");
  Font* d = Font::builtin();
  EXPECT_NE(dynamic_cast<FreeTypeFont*>(a), nullptr);
  EXPECT_EQ(a->name(), "Arial");  // names stay as the scenes wrote them
  EXPECT_EQ(a->texture(), d->texture());
  EXPECT_EQ(Font::Named("Arial"), a);
  // An empty resolver must also stop the name from returning the FreeType font it was given
  // before.
  Font::SetResolver({});
  EXPECT_EQ(dynamic_cast<FreeTypeFont*>(Font::Named("Arial")), nullptr);
  // A failed install returns false and must leave the resolver as it was.
  EXPECT_FALSE(FreeTypeFont::InstallAsDefault("/nonexistent/font.ttf"));
  EXPECT_EQ(dynamic_cast<FreeTypeFont*>(Font::Named("Arial")), nullptr);
}

}  // namespace
