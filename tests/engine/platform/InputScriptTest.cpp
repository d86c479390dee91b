// Scripted input: the JSON-lines format the hosts read and the window
// records, and its steps driving real controls frame by frame.

#include "engine/platform/InputScript.h"

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(InputScriptTest, EveryStepTypeReadsAndWritesBackTheSameLine) {
  const char* lines[] = {
      R"({"frame":3,"type":"tap","x":640.0,"y":360.0})",
      R"({"frame":1,"type":"press","x":0.0,"y":719.0})",
      R"({"frame":2,"type":"move","x":10.5,"y":20.0})",
      R"({"frame":4,"type":"release","x":10.0,"y":20.0})",
      R"({"frame":5,"type":"drag","x":1.0,"y":2.0,"toX":3.0,"toY":4.0,"frames":6})",
      R"({"frame":7,"type":"scroll","x":1.0,"y":2.0,"dx":0.0,"dy":-1.0})",
      R"({"frame":8,"type":"text","text":"你好, \"world\""})",
      R"({"frame":9,"type":"key","key":"Backspace"})",
      R"({"frame":9,"type":"key","key":"Escape"})",
      R"({"frame":10,"type":"resize","width":960,"height":540})",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    InputAction a;
    std::string error;
    ASSERT_TRUE(ParseInputLine(line, &a, &error)) << error;
    // The comparison is by text, so each sample must already be in the writer's own form: the same
    // key order, coordinates with a decimal part such as 640.0, and whole numbers for frames and
    // sizes.
    EXPECT_EQ(FormatInputLine(a), line);
  }
}

TEST(InputScriptTest, MalformedStepsAreRefusedWithTheReason) {
  struct Case {
    const char* line;
    const char* why;
  } cases[] = {
      {"tap 1 2", "not a JSON object"},
      {"[1,2]", "not a JSON object"},
      {R"({"frame":1,"x":1,"y":2})", "\"type\" must be a string"},
      {R"({"frame":1,"type":"swipe","x":1,"y":2})", "unknown type \"swipe\""},
      {R"({"type":"tap","x":1,"y":2})", "\"frame\" must be a whole number from 1"},
      {R"({"frame":0,"type":"tap","x":1,"y":2})", "\"frame\" must be a whole number from 1"},
      {R"({"frame":1.5,"type":"tap","x":1,"y":2})", "\"frame\" must be a whole number from 1"},
      {R"({"frame":1,"type":"tap","x":"1","y":2})", "\"x\" must be a number"},
      {R"({"frame":1,"type":"tap","x":1e300,"y":2})", "\"x\" is out of range"},
      {R"({"frame":1,"type":"drag","x":1,"y":2,"toX":3,"toY":4})", "\"frames\" must be a whole number from 1"},
      {R"({"frame":1,"type":"drag","x":1,"y":2,"toX":3,"toY":4,"frames":0})", "\"frames\" must be a whole number"},
      {R"({"frame":1,"type":"scroll","x":1,"y":2,"dy":1})", "\"dx\" must be a number"},
      {R"({"frame":1,"type":"text","text":7})", "\"text\" must be a string"},
      {R"({"frame":1,"type":"key","key":"F1"})", "\"key\" must be Backspace, Enter, Escape"},
      {R"({"frame":1,"type":"resize","width":0,"height":5})", "\"width\" must be a whole number from 1"},
      {R"({"frame":1,"type":"resize","width":99999,"height":5})", "at most 16384 pixels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    InputAction a;
    std::string error;
    EXPECT_FALSE(ParseInputLine(c.line, &a, &error));
    // The expected reason is a fragment of the message, so the wording around it may change
    // without breaking the test.
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

TEST(InputScriptTest, AScriptFileSkipsBlankLinesAndNamesTheLineOfAnError) {
  testing_support::TempDir dir;
  std::string path = dir / "input.jsonl";
  // The second line is empty and the third holds spaces and a carriage return; both count as
  // blank, which leaves two steps.
  ASSERT_TRUE(fs::WriteFile(path,
                            "{\"frame\":1,\"type\":\"text\",\"text\":\"a\"}\n\n  \r\n"
                            "{\"frame\":2,\"type\":\"text\",\"text\":\"b\"}\n"));
  std::string error;
  auto steps = ReadInputScript(path, &error);
  ASSERT_TRUE(steps) << error;
  ASSERT_EQ(steps->size(), 2u);
  EXPECT_EQ((*steps)[1].text, "b");
  ASSERT_TRUE(fs::WriteFile(path, "{\"frame\":1,\"type\":\"text\",\"text\":\"a\"}\n\n{\"frame\":2}\n"));
  EXPECT_FALSE(ReadInputScript(path, &error));
  EXPECT_EQ(error, path + ":3: \"type\" must be a string");
  EXPECT_FALSE(ReadInputScript(dir / "missing.jsonl", &error));
  // The slash binds tighter than the plus, so the path is joined first and the message is appended
  // to it.
  EXPECT_EQ(error, dir / "missing.jsonl" + ": cannot read the file");
}

TEST(InputScriptTest, ARecorderWritesLinesTheReaderReadsBack) {
  testing_support::TempDir dir;
  std::string path = dir / "rec.jsonl";
  std::vector<InputAction> steps(3);
  steps[0].type = InputAction::Type::Press;
  steps[0].frame = 4;
  steps[0].x = 12;
  steps[0].y = 34;
  steps[1].type = InputAction::Type::Text;
  steps[1].frame = 5;
  // The first three bytes are one valid UTF-8 character. FF can't occur in UTF-8, so it comes back
  // as EF BF BD, the replacement character U+FFFD.
  steps[1].text = "\xE4\xBD\xA0\xFF";  // a broken byte from the platform is replaced
  steps[2].type = InputAction::Type::Key;
  steps[2].frame = 6;
  steps[2].text = "Enter";
  {
    // The inner block destroys the recorder before the file is read back, so everything it wrote
    // has reached the file.
    InputRecorder recorder(path);
    ASSERT_TRUE(recorder.ok());
    for (const auto& s : steps) recorder.Record(s);
  }
  std::string error;
  auto back = ReadInputScript(path, &error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->size(), 3u);
  EXPECT_EQ((*back)[0].frame, 4);
  EXPECT_EQ((*back)[0].y, 34);
  EXPECT_EQ((*back)[1].text, "\xE4\xBD\xA0\xEF\xBF\xBD");
  EXPECT_EQ((*back)[2].text, "Enter");
  EXPECT_FALSE(InputRecorder(dir / "no/such/dir/rec.jsonl").ok());
}

// Steps in screen pixels from the top left, played on their frames against
// a button, an input field and a list on a 1280 x 720 screen.
class InputPlayerTest : public ui_test::UiFixture {
 protected:
  // Positions are offsets from the screen centre with y pointing up, while input counts pixels
  // from the top left. The button at (-400, 200) is centred on (640 - 400, 360 - 200) = (240,
  // 160); half its size, 50 by 20, gives the area noted beside it.
  InputPlayerTest() {
    RectTransform* b = UiRect("Ok", {-400, 200}, {100, 40});  // top-left pixel area (190..290, 140..180)
    b->gameObject()->AddComponent<Image>();
    button = b->gameObject()->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });

    RectTransform* f = UiRect("Field", {0, 200}, {200, 40});  // (540..740, 140..180)
    f->gameObject()->AddComponent<Image>();
    field = f->gameObject()->AddComponent<InputField>();
    RectTransform* label = UiRect("Text", {0, 0}, {200, 40}, f);
    field->set_textComponent(label->gameObject()->AddComponent<Text>());
    field->onSubmit.AddListener([this](const std::string& s) { submitted = s; });

    RectTransform* view = UiRect("List", {0, -150}, {200, 200});  // (540..740, 410..610)
    view->gameObject()->AddComponent<Image>();
    list = view->gameObject()->AddComponent<ScrollRect>();
    content = UiRect("Content", {0, 0}, {200, 600}, view);
    // The content hangs from the top edge of the view and stretches across its width; a sizeDelta
    // of 0 in x means exactly as wide. Being 600 tall in a view of 200, it has 400 to scroll, and
    // scrolling down raises anchoredPosition.y from 0.
    content->set_anchorMin({0, 1});
    content->set_anchorMax({1, 1});
    content->set_pivot({0.5f, 1});
    content->set_sizeDelta({0, 600});
    list->set_content(content);
    list->horizontal = false;
    // Without inertia, and with the movement clamped, the content moves by the drag distance
    // alone, so the tests can expect exact positions.
    list->inertia = false;
    list->movementType = ScrollRect::MovementType::Clamped;
  }

  // Runs frames 1..last, injecting each frame's steps first, as the hosts do.
  void Play(const std::vector<std::string>& lines, int last) {
    std::vector<InputAction> steps;
    for (const auto& line : lines) {
      InputAction a;
      std::string error;
      ASSERT_TRUE(ParseInputLine(line, &a, &error)) << error << ": " << line;
      steps.push_back(a);
    }
    // Steps name frames counted from the start of the test. The frame member carries over between
    // calls, so a second Play() continues where the first stopped.
    player.Add(steps);
    for (int i = 0; i < last; ++i) {
      // The steps go in before the frame runs, so a step takes effect on the frame it names and
      // the click count stored after it already includes it.
      player.Inject(++frame);
      engine.Step();
      byFrame.push_back(clicks);
    }
  }

  InputPlayer player;
  int frame = 0;
  Button* button;
  InputField* field;
  ScrollRect* list;
  RectTransform* content;
  int clicks = 0;
  std::string submitted;
  std::vector<int> byFrame;  // clicks after each frame
};

TEST_F(InputPlayerTest, ATapClicksOnItsFrameAtTopLeftScreenPixels) {
  // The button's centre is 160 pixels from the top. The second tap, at 720 - 160 = 560, would hit
  // it if y were counted from the bottom. The third lies one pixel inside the top left corner.
  Play({R"({"frame":3,"type":"tap","x":240,"y":160})", R"({"frame":4,"type":"tap","x":240,"y":560})",
        R"({"frame":5,"type":"tap","x":191,"y":141})"},
       5);
  // The count rises on frame 3 itself, so a tap presses and releases within a single frame.
  EXPECT_EQ(byFrame, (std::vector<int>{0, 0, 1, 1, 2}));  // the mirrored point misses
}

TEST_F(InputPlayerTest, TypedTextBackspaceAndEnterReachTheFocusedField) {
  Play({R"({"frame":2,"type":"tap","x":640,"y":160})", R"({"frame":3,"type":"text","text":"héllo 世界"})",
        R"({"frame":4,"type":"key","key":"Backspace"})", R"({"frame":5,"type":"key","key":"Enter"})",
        R"({"frame":6,"type":"text","text":"lost"})"},
       6);
  // Backspace removes the last character whole, although it takes three bytes in UTF-8. Enter then
  // submits what is left.
  EXPECT_EQ(submitted, "héllo 世");
  EXPECT_EQ(field->text(), "héllo 世");  // the submit ended the edit: later text goes nowhere
  EXPECT_FALSE(field->isFocused());
}

TEST_F(InputPlayerTest, TextWithNothingFocusedChangesNothing) {
  // Text is sent twice: once before anything was touched and once after a tap on the button, which
  // doesn't take text either. The single click shows that the steps did run.
  Play({R"({"frame":2,"type":"text","text":"abc"})", R"({"frame":3,"type":"tap","x":240,"y":160})",
        R"({"frame":4,"type":"text","text":"abc"})"},
       4);
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputPlayerTest, AResizeChangesTheScreenAndLaterStepsFollowIt) {
  // On a 640 x 360 screen the button's pixels are elsewhere: (-400, 200) from
  // the centre is off the screen, the old point hits nothing.
  Play({R"({"frame":2,"type":"resize","width":1000,"height":600})", R"({"frame":3,"type":"tap","x":240,"y":160})",
        R"({"frame":4,"type":"tap","x":100,"y":100})"},
       4);
  EXPECT_EQ(Screen::width(), 1000);
  EXPECT_EQ(Screen::height(), 600);
  // With the centre at (500, 300) the button covers 50..150 by 80..120. The tap at (240, 160), its
  // old centre, now misses, and the one at (100, 100) hits the new centre.
  EXPECT_EQ(byFrame, (std::vector<int>{0, 0, 0, 1}));  // (500-400, 300-200) from the top left
}

TEST_F(InputPlayerTest, ADragOverFramesScrollsTheList) {
  // Upwards by 150 px, 30 px a frame from frame 3 to the release on frame 7:
  // the list follows from where the drag began (the first move), 120 px.
  Play({R"({"frame":2,"type":"drag","x":640,"y":560,"toX":640,"toY":410,"frames":5})"}, 6);
  // The pointer goes down at 560 on frame 2 and the drag begins with the first move, at 530 on
  // frame 3. By frame 6 it is at 440, and 530 - 440 = 90.
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 90);  // still held after frame 6
  EXPECT_TRUE(list->dragging());
  // This runs frame 7 with no new steps, so it plays the end of the drag already queued: the
  // pointer reaches 410 and lets go, and 530 - 410 = 120.
  Play({}, 1);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 120);
  EXPECT_FALSE(list->dragging());
  EXPECT_TRUE(player.done());
  EXPECT_EQ(clicks, 0);
}

}  // namespace
