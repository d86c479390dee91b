// Scene and prefab documents checked against the component registry, with the
// line of each problem.

#include "engine/core/SceneValidator.h"

#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

using engine::JsonLines;
using engine::ValidateScene;

// Gives one line per problem, "pointer objectPath: message", joined by newlines, and an empty
// string for a valid document. Malformed JSON throws in parse before the validator sees it.
std::string Problems(const std::string& text) {
  std::string out;
  for (const auto& p : ValidateScene(nlohmann::json::parse(text)))
    out += (out.empty() ? "" : "\n") + p.pointer + " " + p.objectPath + ": " + p.message;
  return out;
}

TEST(SceneValidatorTest, EachMistakeIsNamedWithItsValueAndObject) {
  testing_support::TestEngine engine;
  // The text is left open on purpose. Each case adds one child and then "]}" to close it, which is
  // why the expected pointers start with /children/0.
  const std::string root = R"({"name": "Root", "transform": {"type": "RectTransform"}, "children": [)";
  const std::pair<std::string, std::string> cases[] = {
      {R"({"name": "A", "components": [{"type": "Imgae"}]})",
       "/children/0/components/0/type Root/A: unknown component type 'Imgae'"},
      {R"({"name": "A", "components": [{"type": "Image", "colr": [1, 0, 0]}]})",
       "/children/0/components/0/colr Root/A: Image has no field 'colr'"},
      {R"({"name": "A", "components": [{"type": "Image", "color": "red"}]})",
       "/children/0/components/0/color Root/A: Image.color takes colour: [r, g, b] or [r, g, b, a] in 0..1, or "
       "\"#RRGGBB\" / \"#RRGGBBAA\", not a string"},
      {R"({"name": "A", "transform": {"type": "RectTransform", "sizeDelta": [1]}})",
       "/children/0/transform/sizeDelta Root/A: RectTransform.sizeDelta takes [x, y], not an array"},
      {R"({"name": "A", "transform": {"type": "Image"}})",
       "/children/0/transform/type Root/A: unknown transform type 'Image'"},
      {R"({"name": "A", "childs": []})", "/children/0/childs Root/A: unknown key 'childs' of an object"},
      {R"({"name": "A", "active": 1})", "/children/0/active Root/A: 'active' is a number, not a bool"},
      {R"({"name": "A", "components": [{"type": "Image", "enabled": "yes"}]})",
       "/children/0/components/0/enabled Root/A: 'enabled' is a string, not a bool"},
      {R"({"name": "A", "components": [{"type": "ScrollRect", "content": {"ref": "Root/Nope"}}]})",
       "/children/0/components/0/content Root/A: ScrollRect.content refers to 'Root/Nope', which names no object of "
       "this "
       "file"},
      {R"(7)", "/children/0 Root: a child is a number, not an object"},
  };
  for (const auto& [child, expected] : cases) {
    SCOPED_TRACE(child);
    // Whole strings are compared, so a mistake must give exactly one problem. An unknown component
    // type, for instance, must not bring further complaints about the same object.
    EXPECT_EQ(Problems(root + child + "]}"), expected);
  }
  // What the loader takes: fields of a base type, references into the file and out of it, both colour forms.
  EXPECT_EQ(Problems(root + R"({"name": "View", "children": [{"name": "Items"}],
      "components": [{"type": "Image", "color": "#ff0000", "raycastTarget": false, "enabled": false},
                     {"type": "ScrollRect", "content": {"ref": "Root/View/Items"}, "viewport": "Canvas/Elsewhere"}]},
      {"name": "B", "components": [{"type": "Image", "color": [1, 0.5, 0]}]}]})"),
            "");
  // The file form with an "objects" list: its entries are roots themselves, so the object path is
  // "X" and not "Boot/X".
  EXPECT_EQ(Problems(R"({"name": "Boot", "objects": [{"name": "X", "nope": 1}]})"),
            "/objects/0/nope X: unknown key 'nope' of an object");
  // The elements of a top-level array are roots as well. A number has no name, so the object path
  // before the colon is empty.
  EXPECT_EQ(Problems("[1]"), "/0 : a root is a number, not an object");
}

// Problems carry JSON pointers, and this class turns such a pointer into a line of the source
// text. Lines count from 1.
TEST(SceneValidatorTest, PointersMapToTheLinesTheirValuesStartOn) {
  const std::string text =
      "{\n  \"name\": \"Root\",\n  \"children\": [\n    {\"name\": \"A\",\n     \"components\": [\n"
      "       {\"type\": \"Image\",\n        \"colr\": [1, 0, 0]}]}]}";
  JsonLines lines(text);
  // The empty pointer stands for the whole document, which starts on the first line.
  EXPECT_EQ(lines.LineOf(""), 1);
  EXPECT_EQ(lines.LineOf("/name"), 2);
  EXPECT_EQ(lines.LineOf("/children/0"), 4);
  EXPECT_EQ(lines.LineOf("/children/0/components/0/colr"), 7);
  EXPECT_EQ(lines.LineOf("/children/0/components/0/nothing"), 6) << "an absent key falls back to its object";
  // Zero can't be mistaken for a real line, since those start at 1.
  EXPECT_EQ(JsonLines("{\"a\": [1,").LineOf("/a"), 0) << "text that is not JSON has no lines";
  EXPECT_EQ(JsonLines::Position("{\n  \"a\": x}", 9), "line 2, column 8");
}

}  // namespace
