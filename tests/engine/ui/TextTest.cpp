/*
 * Checks text layout at three levels: TextGenerator alone, the Text component on a canvas, and
 * TextMesh in the world. The generator tests pass a string and a Settings() value to Populate or a
 * preferred-size call and read back quads, lines and sizes. Their numbers rest on built-in metrics
 * where a glyph is half an em wide and a line one em high, so a size 20 glyph is 10 by 20 pixels.
 * The component tests step a frame before they read the canvas mesh, while preferred sizes and the
 * TextMesh mesh are read without one.
 */
#include "engine/ui/CanvasMesh.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// With both axes set to overflow, the extents place the text but neither wrap nor cut it. Tests
// that need wrapping or truncation change the mode on the returned copy.
TextGenerationSettings Settings(int size, Vector2 extents = {}, TextAnchor anchor = TextAnchor::UpperLeft) {
  TextGenerationSettings s;
  s.fontSize = size;
  s.generationExtents = extents;
  s.textAnchor = anchor;
  s.pivot = {0, 1};  // the origin at the area's top-left corner
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  return s;
}

TEST(TextGeneratorTest, EveryCharacterGetsOneQuadMarkupAndWhitespaceIncluded) {
  TextGenerator gen;
  // Tags take up indices too: the shown b is character 5, the newline 10 and c 11, so the second
  // line starts at 11.
  const std::string text = "a <b>b</b>\nc";
  gen.Populate(text, Settings(20));
  EXPECT_EQ(gen.characterCount(), 12);
  EXPECT_EQ(gen.vertexCount(), 4 * 12);
  ASSERT_EQ(gen.lineCount(), 2);
  EXPECT_EQ(gen.lines()[0].startCharIdx, 0);
  EXPECT_EQ(gen.lines()[1].startCharIdx, 11);
}

TEST(TextGeneratorTest, VisibleGlyphQuadsRunTopLeftTopRightBottomRightBottomLeft) {
  TextGenerator gen;
  gen.Populate("ab", Settings(20));
  // Character k owns vertices 4k to 4k + 3, so the b begins at index 4, one glyph width of 10 to
  // the right.
  const auto& v = gen.verts();
  // Built-in metrics: half an em wide, ascent 0.8 em, descent 0.2 em.
  EXPECT_EQ(v[4].position, Vector3(10, 0, 0));
  EXPECT_EQ(v[5].position, Vector3(20, 0, 0));
  EXPECT_EQ(v[6].position, Vector3(20, -20, 0));
  EXPECT_EQ(v[7].position, Vector3(10, -20, 0));
}

TEST(TextGeneratorTest, InvisibleCharactersGetAZeroSizeQuadAtThePenOnTheBaseline) {
  TextGenerator gen;
  // The three escaped bytes are one UTF-8 character. The literal is split after them because a hex
  // escape would otherwise swallow the b as another digit.
  gen.Populate(
      "a\xE2\x80\x81"
      "b",
      Settings(20));  // a, EM QUAD, b
  const auto& v = gen.verts();
  // The pen stands at 10 after the a, and the baseline is 0.8 * 20 = 16 below the top, so all four
  // corners fall on (10, -16).
  for (int k = 4; k < 8; ++k) EXPECT_EQ(v[k].position, Vector3(10, -16, 0));
  EXPECT_FLOAT_EQ(gen.characters()[1].charWidth, 20);  // an em space is a whole em
  EXPECT_FLOAT_EQ(v[8].position.x, 30);
}

TEST(TextGeneratorTest, PreferredSizesOfLinesAndOfWrappedText) {
  TextGenerator gen;
  // The widest line sets the width, 4 * 10 = 40, and two lines of 20 set the height.
  EXPECT_FLOAT_EQ(gen.GetPreferredWidth("abcd\nab", Settings(20)), 40);
  EXPECT_FLOAT_EQ(gen.GetPreferredHeight("abcd\nab", Settings(20)), 40);
  // Wrapping at 45 pixels breaks after the space.
  TextGenerationSettings wrap = Settings(20, {45, 0});
  // "abc " takes 40 of the 45 pixels and the d would reach 50, so the second line starts at index
  // 4.
  wrap.horizontalOverflow = HorizontalWrapMode::Wrap;
  EXPECT_FLOAT_EQ(gen.GetPreferredHeight("abc defg", wrap), 40);
  ASSERT_EQ(gen.lineCount(), 2);
  EXPECT_EQ(gen.lines()[1].startCharIdx, 4);
  // A zero width never wraps.
  EXPECT_FLOAT_EQ(gen.GetPreferredHeight("abc defg", Settings(20, {0, 0})), 20);
  EXPECT_FLOAT_EQ(gen.GetPreferredWidth("", Settings(20)), 0);
}

TEST(TextGeneratorTest, ScaleFactorScalesPixelsButNotTheRatioToTheScale) {
  TextGenerator gen;
  TextGenerationSettings s = Settings(20);
  s.scaleFactor = 2.5f;
  // The glyphs are laid out at 20 * 2.5 = 50 pixels, so the raw width is 4 * 25 = 100, and
  // dividing by the scale gives 40 back.
  EXPECT_FLOAT_EQ(gen.GetPreferredWidth("abcd", s) / 2.5f, 40);
  s.textAnchor = TextAnchor::MiddleCenter;
  EXPECT_FLOAT_EQ(gen.GetPreferredHeight("abcd", s) / 2.5f, 20);
}

TEST(TextGeneratorTest, AlignmentPlacesLinesInTheNinePositions) {
  struct Case {
    TextAnchor anchor;
    float left, top;  // of the first glyph's quad inside a 100 x 60 area
  };
  // The text is 20 x 20, which leaves 80 free across and 40 free down. Left, centre and right take
  // 0, 40 and 80 of it; upper, middle and lower take 0, 20 and 40, negative because y falls below
  // the origin at the top.
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0, 0},    {TextAnchor::UpperCenter, 40, 0},    {TextAnchor::UpperRight, 80, 0},
      {TextAnchor::MiddleLeft, 0, -20}, {TextAnchor::MiddleCenter, 40, -20}, {TextAnchor::MiddleRight, 80, -20},
      {TextAnchor::LowerLeft, 0, -40},  {TextAnchor::LowerCenter, 40, -40},  {TextAnchor::LowerRight, 80, -40},
  };
  TextGenerator gen;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    gen.Populate("ab", Settings(20, {100, 60}, c.anchor));
    EXPECT_FLOAT_EQ(gen.verts()[0].position.x, c.left);
    EXPECT_FLOAT_EQ(gen.verts()[0].position.y, c.top);
  }
}

TEST(TextGeneratorTest, RichTextColoursAndSizesGlyphsAndShowsUnknownTagsAsText) {
  TextGenerator gen;
  gen.Populate("<color=#FF0000>r</color>w", Settings(20));
  // The opening tag fills indices 0 to 14 and the closing tag 16 to 23, which puts r at 15 and w
  // at 24.
  int r = 15, w = 24;
  EXPECT_EQ(gen.verts()[4 * r].color, Color32(255, 0, 0, 255));
  EXPECT_EQ(gen.verts()[4 * w].color, Color32(255, 255, 255, 255));
  // Tags have no width, so this is 20 for the large a plus 10 for the small one.
  EXPECT_FLOAT_EQ(gen.GetPreferredWidth("<size=40>a</size>a", Settings(20)), 30);
  // An unknown tag is laid out as three ordinary glyphs before the a.
  EXPECT_FLOAT_EQ(gen.GetPreferredWidth("<x>a", Settings(20)), 40);
  TextGenerationSettings plain = Settings(20);
  plain.richText = false;
  EXPECT_FLOAT_EQ(gen.GetPreferredWidth("<b>a</b>", plain), 80);
}

TEST(TextGeneratorTest, TruncationDropsLinesThatDoNotFitTheHeight) {
  TextGenerator gen;
  TextGenerationSettings s = Settings(20, {100, 30});
  s.verticalOverflow = VerticalWrapMode::Truncate;
  gen.Populate("a\nb\nc", s);
  EXPECT_EQ(gen.lineCount(), 1);
  // The kept line holds two characters, the a and its newline, and each has a quad.
  EXPECT_EQ(gen.vertexCount(), 8);
}

TEST(TextGeneratorTest, BestFitPicksTheLargestSizeThatFits) {
  TextGenerator gen;
  TextGenerationSettings s = Settings(20, {100, 100});
  s.horizontalOverflow = HorizontalWrapMode::Wrap;
  s.verticalOverflow = VerticalWrapMode::Truncate;
  s.resizeTextForBestFit = true;
  s.resizeTextMinSize = 10;
  s.resizeTextMaxSize = 60;
  gen.Populate("abcd", s);
  // Four glyphs at size 50 are exactly 100 wide on one line. At 51 they would need 102, and a
  // second line would make the text 102 high, which does not fit either.
  EXPECT_EQ(gen.fontSizeUsedForBestFit(), 50);
}

class TextComponentTest : public ui_test::UiFixture {};

TEST_F(TextComponentTest, TheMeshHasFourVerticesPerCharacterInCanvasUnits) {
  canvas->set_scaleFactor(2);
  RectTransform* rt = UiRect("Label", {0, 0}, {200, 40});
  auto* text = rt->gameObject()->AddComponent<Text>();
  text->set_fontSize(20);
  text->set_text("hi you");
  engine.Step();
  // Six characters, the space included, give 6 * 4 vertices and 6 * 2 triangles of three indices.
  // The canvas scale of 2 must not show in the positions: a glyph is still 10 units wide.
  const Mesh& mesh = text->canvasMesh()->mesh();
  EXPECT_EQ(mesh.vertexCount(), 24);
  EXPECT_EQ(mesh.triangles().size(), 36u);
  // Upper-left alignment: the first glyph starts at the rect's top-left corner.
  EXPECT_FLOAT_EQ(mesh.vertices()[0].x, -100);
  EXPECT_FLOAT_EQ(mesh.vertices()[0].y, 20);
  EXPECT_FLOAT_EQ(mesh.vertices()[1].x, -90);
  EXPECT_EQ(text->cachedTextGenerator().lineCount(), 1);
}

TEST_F(TextComponentTest, PreferredSizeIsInCanvasUnitsWhateverTheScale) {
  canvas->set_scaleFactor(3);
  RectTransform* rt = UiRect("Label", {0, 0}, {30, 40});
  auto* text = rt->gameObject()->AddComponent<Text>();
  text->set_fontSize(10);
  text->set_text("abcdefgh");
  // No frame has been stepped, so the size has to be worked out on demand. Eight glyphs of 5 units
  // make 40; a width of 30 holds six of them, and the other two go to a second line of 10.
  EXPECT_FLOAT_EQ(text->preferredWidth(), 40);
  // Within its 30 unit width the eight characters take two lines.
  EXPECT_FLOAT_EQ(text->preferredHeight(), 20);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 40);
  EXPECT_EQ(text->font()->name(), "Default");
  text->set_fontName("Arial");
  EXPECT_EQ(text->font()->name(), "Arial");
}

TEST_F(TextComponentTest, ChangingTheTextRebuildsTheMeshOncePerFrame) {
  RectTransform* rt = UiRect("Label", {0, 0}, {200, 40});
  auto* text = rt->gameObject()->AddComponent<Text>();
  // This first frame takes the initial build out of the count, so that the three changes below can
  // be seen to cost one rebuild together.
  engine.Step();
  int before = text->meshBuildCount();
  text->set_text("a");
  text->set_text("ab");
  text->set_color(Color::red());
  engine.Step();
  EXPECT_EQ(text->meshBuildCount(), before + 1);
  EXPECT_EQ(text->canvasMesh()->mesh().vertexCount(), 8);
  // A frame without changes must leave the mesh alone.
  engine.Step();
  EXPECT_EQ(text->meshBuildCount(), before + 1);
}

}  // namespace

#include "engine/ui/TextMesh.h"

namespace {

TEST(TextMeshTest, AWorldTextLaysOutQuadsScaledByTheCharacterSize) {
  testing_support::TestEngine engine;
  GameObject* go = GameObject::Create("Label");
  auto* tm = go->AddComponent<TextMesh>();
  tm->set_text("ab");
  tm->set_fontSize(20);
  EXPECT_EQ(tm->mesh().vertexCount(), 8);
  EXPECT_FLOAT_EQ(tm->mesh().vertices()[5].x, 2);  // 20 pixels at 0.1 units each
  tm->set_anchor(TextAnchor::MiddleCenter);
  EXPECT_FLOAT_EQ(tm->mesh().bounds2D().center().x, 0);
  EXPECT_FLOAT_EQ(tm->mesh().bounds2D().center().y, 0);
  tm->set_characterSize(2);
  // Doubling the character size makes each pixel 0.2 units, so 20 pixels become 4.
  EXPECT_FLOAT_EQ(tm->mesh().bounds2D().width, 4);
}

}  // namespace
