/*
 * Checks how preferred and minimum sizes are found and applied. LayoutUtility combines what the
 * components on one object report, a LayoutElement taking precedence over a Text, and
 * ContentSizeFitter writes the result into the rectangle, either during engine.Step() or through
 * an immediate rebuild.
 */
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class LayoutTest : public ui_test::UiFixture {};

TEST_F(LayoutTest, ALayoutElementOverridesTheSizesOfTheGraphicsOnItsObject) {
  RectTransform* rt = UiRect("Label", {0, 0}, {100, 20});
  auto* text = rt->gameObject()->AddComponent<Text>();
  text->set_fontSize(20);
  text->set_text("abcd");
  // At font size 20 each character is 10 wide here, so four of them make 40.
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 40);
  auto* le = rt->gameObject()->AddComponent<LayoutElement>();
  le->set_preferredHeight(55);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(rt), 55);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 40);  // unset: the text decides
  le->set_minWidth(60);
  // The minimum of 60 lifts the text's preferred 40.
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 60);  // never below the minimum
  // A disabled element no longer counts, so the height falls from 55 back to the text's 20.
  le->set_enabled(false);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(rt), 20);
}

TEST_F(LayoutTest, AFitterSizesItsRectToThePreferredSizeAtTheNextUpdate) {
  RectTransform* rt = UiRect("Label", {0, 0}, {100, 20});
  auto* text = rt->gameObject()->AddComponent<Text>();
  text->set_fontSize(20);
  auto* fitter = rt->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->set_horizontalFit(ContentSizeFitter::FitMode::PreferredSize);
  text->set_text("abcdef");
  engine.Step();
  EXPECT_FLOAT_EQ(rt->rect().width, 60);
  // No vertical fit was set, so the height is left alone.
  EXPECT_FLOAT_EQ(rt->rect().height, 20);
  // Changing the text is enough to bring on a new fit, and the rectangle shrinks as well as grows:
  // 2 * 10 = 20.
  text->set_text("ab");
  engine.Step();
  EXPECT_FLOAT_EQ(rt->rect().width, 20);
}

TEST_F(LayoutTest, AnImmediateRebuildAnswersMinimumOrPreferredSizesPerAxis) {
  RectTransform* rt = UiRect("Box", {0, 0}, {10, 10});
  auto* le = rt->gameObject()->AddComponent<LayoutElement>();
  le->set_minWidth(30);
  le->set_preferredWidth(80);
  le->set_minHeight(12);
  le->set_preferredHeight(40);
  auto* fitter = rt->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->set_horizontalFit(ContentSizeFitter::FitMode::MinSize);
  fitter->set_verticalFit(ContentSizeFitter::FitMode::PreferredSize);
  LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  // Each axis follows its own mode: the width takes the minimum of 30 although 80 is preferred,
  // and the height takes the preferred 40.
  EXPECT_EQ(rt->rect().size(), Vector2(30, 40));
  // The query a script helper makes: minimum on axes fitted to the minimum, else preferred.
  Vector2 answer{fitter->horizontalFit() == ContentSizeFitter::FitMode::MinSize
                     ? LayoutUtility::GetMinSize(rt, 0)
                     : LayoutUtility::GetPreferredSize(rt, 0),
                 fitter->verticalFit() == ContentSizeFitter::FitMode::MinSize ? LayoutUtility::GetMinSize(rt, 1)
                                                                              : LayoutUtility::GetPreferredSize(rt, 1)};
  EXPECT_EQ(answer, Vector2(30, 40));
}

TEST_F(LayoutTest, AStretchedFitterAxisSizesThroughItsSizeDelta) {
  RectTransform* rt = UiRect("Box", {0, 0}, {10, 10});
  // The anchors now span the parent's full width, so sizeDelta.x holds the difference from that
  // width and not the width itself.
  rt->set_anchorMin({0, 0});
  rt->set_anchorMax({1, 0});
  auto* le = rt->gameObject()->AddComponent<LayoutElement>();
  le->set_preferredWidth(100);
  auto* fitter = rt->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->set_horizontalFit(ContentSizeFitter::FitMode::PreferredSize);
  LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  EXPECT_FLOAT_EQ(rt->rect().width, 100);
  // The parent is 1280 wide, so a width of 100 needs a delta of 100 - 1280 = -1180.
  EXPECT_FLOAT_EQ(rt->sizeDelta().x, 100 - 1280);
}

}  // namespace
