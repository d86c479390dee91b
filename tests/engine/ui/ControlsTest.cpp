/*
 * Drives the UI controls through simulated pointer and text input, and checks their values, their
 * listeners and what they show. Each test builds its controls on the fixture's canvas and then
 * sends input at points which ScreenOf converts from canvas units. Those that use the pointer run
 * a frame between building and the first input. Listeners write into local variables, so the tests
 * see how often and in what order they were called, not just the final state.
 */
#include "engine/ui/Button.h"
#include "engine/ui/CanvasMesh.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class ControlsTest : public ui_test::UiFixture {
 protected:
  // The Image goes on before the control itself. Tests such as the one for the disabled tint read
  // the button's target graphic without ever setting it.
  template <class T>
  T* Control(const char* name, Vector2 at, Vector2 size, Transform* parent = nullptr) {
    RectTransform* rt = UiRect(name, at, size, parent);
    rt->gameObject()->AddComponent<Image>();
    return rt->gameObject()->AddComponent<T>();
  }
};

TEST_F(ControlsTest, AButtonCallsItsListenersOnClickAndRemovedOnesNoMore) {
  auto* button = Control<Button>("Ok", {0, 0}, {100, 40});
  int a = 0, b = 0;
  int idA = button->onClick.AddListener([&] { ++a; });
  button->onClick.AddListener([&] { ++b; });
  engine.Step();
  Tap(ScreenOf({0, 0}));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_TRUE(button->onClick.RemoveListener(idA));
  // An id works once: removing it again reports false and leaves the other listener alone.
  EXPECT_FALSE(button->onClick.RemoveListener(idA));
  Tap(ScreenOf({0, 0}));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

TEST_F(ControlsTest, ANonInteractableButtonIgnoresClicksAndShowsTheDisabledTint) {
  auto* button = Control<Button>("Ok", {0, 0}, {100, 40});
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  button->set_interactable(false);
  engine.Step();
  Tap(ScreenOf({0, 0}));
  // Press is called directly as well, so the refusal does not hang on the pointer being ignored.
  button->Press();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->currentState(), Selectable::State::Disabled);
  // The tint is held by the canvas mesh, apart from the graphic's own colour.
  EXPECT_EQ(button->targetGraphic()->canvasMesh()->GetColor(), button->colors.disabledColor);
}

TEST_F(ControlsTest, AListenerRemovingItselfDuringTheClickStillLetsTheOthersRun) {
  auto* button = Control<Button>("Ok", {0, 0}, {100, 40});
  int id = 0, other = 0;
  // The id is captured by reference because it is only known once AddListener has returned; by the
  // time of the first press it holds the real value. That press removes this listener while the
  // list is being called, and the second reaches only the other one.
  id = button->onClick.AddListener([&] { button->onClick.RemoveListener(id); });
  button->onClick.AddListener([&] { ++other; });
  button->Press();
  button->Press();
  EXPECT_EQ(other, 2);
  EXPECT_EQ(button->onClick.listenerCount(), 1);
}

TEST_F(ControlsTest, TogglesInAGroupKeepExactlyOneOn) {
  GameObject* groupGo = GameObject::Create("Group", canvasGo->transform(), std::make_unique<RectTransform>());
  auto* group = groupGo->AddComponent<ToggleGroup>();
  auto* a = Control<Toggle>("A", {-100, 0}, {50, 50});
  auto* b = Control<Toggle>("B", {100, 0}, {50, 50});
  std::vector<std::string> changes;
  a->onValueChanged.AddListener([&](bool on) { changes.push_back(std::string("A:") + (on ? "on" : "off")); });
  b->onValueChanged.AddListener([&](bool on) { changes.push_back(std::string("B:") + (on ? "on" : "off")); });
  a->set_group(group);
  b->set_group(group);
  a->set_isOn(true);
  engine.Step();
  Tap(ScreenOf({100, 0}));
  EXPECT_FALSE(a->isOn());
  EXPECT_TRUE(b->isOn());
  Tap(ScreenOf({100, 0}));  // the last one on cannot be switched off
  EXPECT_TRUE(b->isOn());
  // Turning B on switches A off first, so "A:off" comes before "B:on". The refused tap on B
  // reports nothing.
  EXPECT_EQ(changes, (std::vector<std::string>{"A:on", "A:off", "B:on"}));
  group->allowSwitchOff = true;
  Tap(ScreenOf({100, 0}));
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ControlsTest, ATogglesCheckMarkShowsOnlyWhileOn) {
  auto* t = Control<Toggle>("T", {0, 0}, {50, 50});
  RectTransform* mark = UiRect("Check", {0, 0}, {20, 20}, t->transform());
  auto* check = mark->gameObject()->AddComponent<Image>();
  t->set_graphic(check);
  // Attaching the graphic to a toggle that is off hides it at once, with no frame in between.
  EXPECT_FLOAT_EQ(check->canvasMesh()->GetAlpha(), 0);
  // Skips the listeners, but the check mark must still follow the value.
  t->SetIsOnWithoutNotify(true);
  EXPECT_FLOAT_EQ(check->canvasMesh()->GetAlpha(), 1);
}

TEST_F(ControlsTest, ASliderClampsItsValueAndFollowsThePointer) {
  auto* slider = Control<Slider>("Bar", {0, 0}, {200, 20});
  RectTransform* fill = UiRect("Fill", {0, 0}, {0, 0}, slider->transform());
  slider->set_fillRect(fill);
  std::vector<float> seen;
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  slider->set_value(1.5f);
  EXPECT_FLOAT_EQ(slider->value(), 1);
  slider->SetValueWithoutNotify(0.25f);
  EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.25f);
  engine.Step();
  // The bar runs from -100 to 100, so 50 gives (50 + 100) / 200 = 0.75.
  UiInput::PointerDown(ScreenOf({50, 0}));  // three quarters along
  UiInput::PointerMove(ScreenOf({-100, 0}));
  UiInput::PointerUp(ScreenOf({-100, 0}));
  engine.Step();
  // The three calls are 1 (1.5 clamped), 0.75 on pointer down and 0 on the move.
  // SetValueWithoutNotify adds none, nor does releasing where the value is already 0.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FLOAT_EQ(seen[1], 0.75f);
  EXPECT_FLOAT_EQ(slider->value(), 0);
}

TEST_F(ControlsTest, AScrollRectReportsItsNormalisedPositionAsTheContentMoves) {
  RectTransform* view = UiRect("View", {0, 0}, {100, 100});
  view->gameObject()->AddComponent<Image>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  RectTransform* content = UiRect("Content", {0, 0}, {100, 300}, view);
  // Anchors and pivot at the top edge make y = 0 the top of the list, with y growing as the
  // content is scrolled up. The size delta is set afterwards, as a width of 0 now means the view's
  // full width.
  content->set_anchorMin({0, 1});
  content->set_anchorMax({1, 1});
  content->set_pivot({0.5f, 1});
  content->set_sizeDelta({0, 300});
  content->set_anchoredPosition({0, 0});
  scroll->set_content(content);
  scroll->horizontal = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  scroll->inertia = false;
  std::vector<Vector2> values;
  scroll->onValueChanged.AddListener([&](Vector2 v) { values.push_back(v); });
  engine.Step();
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // at the top
  scroll->set_verticalNormalizedPosition(0);
  // The content is 300 high in a view of 100, which leaves 200 units to scroll; position 0 is the
  // bottom.
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 200);
  ASSERT_FALSE(values.empty());
  EXPECT_FLOAT_EQ(values.back().y, 0);
  // The drag starts once past the threshold; from there the content follows the pointer.
  UiInput::PointerDown(ScreenOf({0, 0}));
  UiInput::PointerMove(ScreenOf({0, -20}));
  UiInput::PointerMove(ScreenOf({0, -120}));
  UiInput::PointerUp(ScreenOf({0, -120}));
  engine.Step();
  // The first 20 units only start the drag. The other 100 count, so 200 - 100 = 100, half of the
  // way.
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 100);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.5f);
  UiInput::PointerDown(ScreenOf({0, 0}));
  UiInput::PointerMove(ScreenOf({0, 20}));
  UiInput::PointerMove(ScreenOf({0, 500}));
  engine.Step();
  // The pointer moves 480 units after the drag has begun, which would lead from 100 to 580.
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 200);  // clamped at the end
}

TEST_F(ControlsTest, AButtonInsideAScrollRectLosesItsClickWhenTheListIsDragged) {
  RectTransform* view = UiRect("View", {0, 0}, {200, 200});
  view->gameObject()->AddComponent<Image>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  RectTransform* content = UiRect("Content", {0, 0}, {200, 600}, view);
  scroll->set_content(content);
  auto* button = Control<Button>("Item", {0, 0}, {100, 40}, content);
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  engine.Step();
  UiInput::PointerDown(ScreenOf({0, 0}));
  // Far enough to become a drag of the list, so the release over the button is no click.
  UiInput::PointerMove(ScreenOf({0, 30}));
  UiInput::PointerUp(ScreenOf({0, 30}));
  engine.Step();
  EXPECT_EQ(clicks, 0);
  // The drag has moved the button along with the content, so its present centre is worked out from
  // two opposite corners.
  auto corners = static_cast<RectTransform*>(button->transform())->GetWorldCorners();
  Tap({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, AnInputFieldTypesAtTheCaretAndMovesItToTheEnd) {
  RectTransform* rt = UiRect("Field", {0, 0}, {200, 40});
  rt->gameObject()->AddComponent<Image>();
  auto* field = rt->gameObject()->AddComponent<InputField>();
  RectTransform* label = UiRect("Text", {0, 0}, {200, 40}, rt);
  auto* text = label->gameObject()->AddComponent<Text>();
  field->set_textComponent(text);
  field->set_characterLimit(8);
  std::string ended;
  field->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
  // Positions and the limit count characters, not bytes: this is five characters, though the é
  // takes two bytes in UTF-8.
  field->set_text("héllo");
  EXPECT_EQ(text->text(), "héllo");
  engine.Step();
  Tap(ScreenOf({0, 0}));
  ASSERT_TRUE(field->isFocused());
  EXPECT_EQ(field->selectionAnchorPosition(), 0);
  EXPECT_EQ(field->selectionFocusPosition(), 5);  // everything selected on focus
  field->set_caretPosition(2);
  field->ProcessText("XYZW");  // the limit stops at 8 characters
  // Five characters leave room for three more, so the W is dropped and the caret ends behind the
  // Z, at 2 + 3 = 5.
  EXPECT_EQ(field->text(), "héXYZllo");
  EXPECT_EQ(field->caretPosition(), 5);
  field->set_caretPosition(1);
  // With true the anchor stays at the caret and only the focus moves, which selects everything
  // after the "h".
  field->MoveTextEnd(true);
  EXPECT_EQ(field->selectionAnchorPosition(), 1);
  EXPECT_EQ(field->selectionFocusPosition(), 8);
  // Backspace deletes the whole selection, not one character.
  field->ProcessText("\b");
  EXPECT_EQ(field->text(), "h");
  // Taking the selection away ends the edit at once and reports the final text.
  events->SetSelectedGameObject(nullptr);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, "h");
}

TEST_F(ControlsTest, AMaskLimitsHitsOnItsChildrenToItsRect) {
  RectTransform* maskRt = UiRect("Mask", {0, 0}, {100, 100});
  maskRt->gameObject()->AddComponent<Image>();
  maskRt->gameObject()->AddComponent<Mask>();
  auto* inner = Control<Button>("Wide", {0, 0}, {400, 50}, maskRt);
  int clicks = 0;
  inner->onClick.AddListener([&] { ++clicks; });
  engine.Step();
  // Inside the button, which reaches to 200, but outside the mask, which ends at 50.
  Tap(ScreenOf({150, 0}));
  EXPECT_EQ(clicks, 0);
  Tap(ScreenOf({40, 0}));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
