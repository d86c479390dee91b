// EmojiText on a built-in emoji table written into the test package: the
// parsed text, the pictures placed on the laid-out placeholder quads, and
// their reuse.

#include "game/ui/widgets/EmojiText.h"

#include "engine/assets/BuiltinResources.h"
#include "engine/render/PngCodec.h"
#include "engine/ui/Image.h"
#include "tests/game/ui/widgets/WidgetFixture.h"

using engine::LogLevel;
using engine::Vector3;

namespace {

// Fixture for the EmojiText tests. The table is read from files inside the test package, so a test
// has to write them before it sets the first text: the code map is built once and a later file is
// not picked up.
class EmojiTextTest : public widgets_test::WidgetFixture {
 protected:
  // The encoded bytes go through an iterator pair because a PNG contains zero bytes, and a plain C
  // string would stop at the first one. The 64 x 32 picture is just big enough for two 32 x 32
  // sprites side by side.
  void Table(const std::string& json) {
    std::vector<engine::Color32> pixels(64 * 32, engine::Color32(255, 200, 0, 255));
    auto png = engine::PngCodec::Encode(64, 32, pixels);
    engine.dir().Write("package/bin/resources/EmojiData/emoji.png", std::string(png.begin(), png.end()));
    engine.dir().Write("package/bin/resources/EmojiData/EmojiData.json", json);
  }
  void StandardTable() {
    // The third entry repeats the key "[/01" with a rect starting at x 32 instead of 0, so the
    // rect alone shows which of the two entries was kept.
    Table(R"({"datas": [
      {"key": "[/01", "sprite": {"texture": "EmojiData/emoji", "rect": [0, 0, 32, 32]}},
      {"key": "[/02", "sprite": {"texture": "EmojiData/emoji", "rect": [32, 0, 32, 32]}},
      {"key": "[/01", "sprite": {"texture": "EmojiData/emoji", "rect": [32, 0, 32, 32]}}]})");
  }
  EmojiText* Make() {
    auto* rt = UiRect("Chat", {0, 0}, {300, 200});
    auto* t = rt->gameObject()->AddComponent<EmojiText>();
    t->set_fontSize(25);
    return t;
  }
  // Makes the em quad placeholder readable by turning it into "#". The search restarts from the
  // beginning after a replacement, and it ends because "#" never contains the placeholder.
  static std::string Shown(const std::string& s) {
    std::string out = s;
    const std::string em = "\u2001";
    for (size_t at; (at = out.find(em)) != std::string::npos;) out.replace(at, em.size(), "#");
    return out;
  }
  // Gathers the pictures in child order and skips inactive children, so a hidden surplus picture
  // does not count. The multi-line test relies on this order matching that of t->emojis.
  std::vector<engine::Image*> Shown(EmojiText* t) {
    std::vector<engine::Image*> out;
    for (int i = 0; i < t->transform()->childCount(); ++i) {
      auto* go = t->transform()->GetChild(i)->gameObject();
      if (go->activeSelf()) out.push_back(go->GetComponent<engine::Image>());
    }
    return out;
  }
};

TEST_F(EmojiTextTest, CodesInTheTableBecomePlaceholdersAndOthersStayAsWritten) {
  StandardTable();
  EmojiText* t = Make();
  // The positions count characters of the resulting text, not of the input and not bytes. In the
  // last row "#" is 0, the newline 1, "#" 2, " end" 3 to 6 and the final "#" 7.
  struct Case {
    const char* in;
    const char* shown;
    std::vector<int> at;
  } cases[] = {
      {"hi[/01", "hi#", {2}},
      {"[/01[/02", "##", {0, 1}},  // adjacent codes
      {"[[/02x", "[#x", {1}},      // a "[" right before a code
      {"ab[/9", "ab[/9", {}},      // not in the table
      {"ab[/0", "ab[/0", {}},      // too short at the end
      {"[/01\n[/02 end[/01", "#\n# end#", {0, 2, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    t->set_text(c.in);
    EXPECT_EQ(Shown(t->text()), c.shown);
    std::vector<int> at;
    for (const auto& e : t->emojis) at.push_back(e.posIndex);
    EXPECT_EQ(at, c.at);
  }
  // The first entry of a code listed twice wins, and the repeat is logged once.
  EXPECT_EQ(EmojiText::data().at("[/01")->rect().x, 0);
  // Comparing the whole list of errors also shows that the unknown and cut-off codes above are not
  // reported as errors.
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"emoji repeat,key:[/01"});
}

TEST_F(EmojiTextTest, PicturesLandOnTheirPlaceholdersOnMultiLineTextAndAreReused) {
  StandardTable();
  EmojiText* t = Make();
  t->set_text("[/01 a\nb [/02\n[/02");
  engine.Step(2);
  auto images = Shown(t);
  ASSERT_EQ(images.size(), 3u);
  const auto& verts = t->cachedTextGenerator().verts();
  const float unit = 1.0f / t->pixelsPerUnit();
  for (size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    int q = t->emojis[i].posIndex;
    // A character owns four vertices, and a newline takes up a quad as well. The text becomes "#
    // a", "b #", "#" on three lines, so the last code sits at position 8 and its quad starts at
    // vertex 32.
    Vector3 corner = verts[4 * q].position * unit;  // the quad's first corner
    // The offsets 12 and 6 and the size 25 below are literals that belong to the font size 25 set
    // in Make, so a change there means working them out again.
    EXPECT_EQ(images[i]->transform()->localPosition(), Vector3(corner.x + 12, corner.y + 6, 0));
    EXPECT_EQ(images[i]->rectTransform()->sizeDelta(), engine::Vector2(25, 25));
    EXPECT_EQ(images[i]->sprite(), EmojiText::data().at(t->emojis[i].des).get());
  }
  EXPECT_TRUE(t->verts.empty());
  // Fewer codes: the surplus picture is hidden, none is destroyed.
  t->set_text("[/02 only");
  engine.Step(2);
  EXPECT_EQ(Shown(t).size(), 1u);
  EXPECT_EQ(t->transform()->childCount(), 3);
  // Text without codes, then empty text: no picture stays shown.
  t->set_text("[/01[/01");
  engine.Step(2);
  EXPECT_EQ(Shown(t).size(), 2u);
  t->set_text("plain");
  engine.Step(2);
  EXPECT_TRUE(Shown(t).empty());
  t->set_text("[/01");
  engine.Step(2);
  // No frame is stepped after this, unlike in the cases above: with empty text the pictures must
  // already be hidden when set_text returns.
  t->set_text("");
  EXPECT_TRUE(Shown(t).empty());
  EXPECT_TRUE(t->emojis.empty());
}

TEST_F(EmojiTextTest, PlaceholdersCutOffByTheRectReadNoVertexPastTheLaidOutText) {
  StandardTable();
  auto* rt = UiRect("Short", {0, 0}, {300, 30});  // one line of font size 25; the rest is truncated
  auto* t = rt->gameObject()->AddComponent<EmojiText>();
  t->set_fontSize(25);
  t->set_text("[/01 a\nb\nc\nd [/02[/01");
  engine.Step(2);
  const auto& verts = t->cachedTextGenerator().verts();
  ASSERT_EQ(t->emojis.size(), 3u);
  ASSERT_LT(verts.size(), 4u * static_cast<size_t>(t->emojis[1].posIndex)) << "the last line is cut off";
  // The picture of the laid-out placeholder lands on it; the others are set up
  // without reading past the vertices, and the copied vertices are dropped.
  std::vector<engine::Image*> images = Shown(t);
  ASSERT_EQ(images.size(), 3u);
  Vector3 corner = verts[0].position * (1.0f / t->pixelsPerUnit());
  EXPECT_EQ(images[0]->transform()->localPosition(), Vector3(corner.x + 12, corner.y + 6, 0));
  for (size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(images[i]->rectTransform()->sizeDelta(), engine::Vector2(25, 25));
    EXPECT_EQ(images[i]->sprite(), EmojiText::data().at(t->emojis[i].des).get());
  }
  EXPECT_TRUE(t->verts.empty());
}

TEST_F(EmojiTextTest, WithoutTheTableNoCodeIsRecognised) {
  EmojiText* t = Make();
  // Setting the first text is what makes the component look for the table, so the error is
  // expected after this line although nothing was drawn.
  t->set_text("a[/01");
  EXPECT_EQ(t->text(), "a[/01");
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"_asset is null"});
  StandardTable();  // too late: the code map was built empty for good
  t->set_text("b[/01");
  EXPECT_EQ(t->text(), "b[/01");
}

}  // namespace

namespace {

TEST(EmojiDataTest, TheDemoPackageShipsATableWhosePicturesLoad) {
  engine::DeviceSettings d;
  d.platform = engine::RuntimePlatform::Linux;
  d.package = std::string(TEST_SOURCE_DIR) + "/demo/package";
  testing_support::TestEngine eng(d);
  auto table = EmojiData::Load();
  ASSERT_TRUE(table);
  ASSERT_EQ(table->datas.size(), 2u);
  EXPECT_EQ(table->datas[0].key, "[/01");
  ASSERT_TRUE(table->datas[1].sprite);
  EXPECT_EQ(table->datas[1].sprite->rect().x, 32);
}

TEST(EmojiDataTest, BuiltinPathsThatClimbOutOfTheResourcesFindNothing) {
  engine::DeviceSettings d;
  d.platform = engine::RuntimePlatform::Linux;
  testing_support::TestEngine eng(d);
  eng.dir().Write("package/bin/secret.json", "{}");
  eng.dir().Write("package/bin/resources/open.json", "{}");
  EXPECT_TRUE(engine::BuiltinResources::LoadText("open"));
  for (const char* path : {"../secret", "/etc/passwd", "EmojiData/../../secret", "a//b", ""})
    EXPECT_FALSE(engine::BuiltinResources::LoadText(path)) << path;
}

}  // namespace
