// The masks and hit shapes: the polygon hit test by injected pointer events,
// the stencil frame, the mask values handed to effects, and the layout and
// input helpers.

#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PolygonCollider2D.h"
#include "engine/ui/StencilFrame.h"
#include "engine/ui/Text.h"
#include "game/ui/components/ContentImmediate.h"
#include "game/ui/widgets/CanvasTransition.h"
#include "game/ui/widgets/MaskExtension.h"
#include "game/ui/widgets/ModifyRectTransform.h"
#include "game/ui/widgets/MyInputField.h"
#include "game/ui/widgets/MyMask.h"
#include "game/ui/widgets/PolygonBoundImage.h"
#include "tests/game/ui/widgets/WidgetFixture.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Exercises hit shapes, masks and layout helpers on live UI objects. Pointer tests send screen
// positions through the input queue and count the clicks that arrive, while mask tests read back
// the mesh or the material values that a mask wrote. Some components act as soon as they are added
// or resized, others only in the next engine.Step(), so where a step stands in a test is part of
// what it checks. Expected world positions come from a 1280 by 720 canvas whose centre is (640,
// 360).
class Clicks final : public engine::Behaviour, public engine::PointerClickHandler {
 public:
  std::string_view TypeName() const override { return "Clicks"; }
  void OnPointerClick(engine::PointerEventData&) override { ++count; }
  int count = 0;
};

class MasksAndShapesTest : public widgets_test::WidgetFixture {
 protected:
  // Press and release land on the same point, so they form a click and not a drag. The handler's
  // count is valid only after the step that follows them.
  void Tap(Vector2 local) {
    engine::UiInput::PointerDown(ScreenOf(local));
    engine::UiInput::PointerUp(ScreenOf(local));
    engine.Step();
  }
};

// The hit shape here reaches 50 units sideways and 25 up and down, half of the 200 by 100
// rectangle. The point (90, 40) is inside the rectangle but outside the shape, so it proves that
// the polygon decides.
TEST_F(MasksAndShapesTest, APolygonImageTakesTouchesOnlyInsideItsShape) {
  auto* rt = UiRect("Shape", {0, 0}, {200, 100});
  rt->gameObject()->AddComponent<engine::PolygonCollider2D>();
  rt->gameObject()->AddComponent<PolygonBoundImage>();
  auto* clicks = rt->gameObject()->AddComponent<Clicks>();
  engine.Step();
  struct Case {
    Vector2 at;
    int hits;
  } cases[] = {{{0, 0}, 1},     {{49.8f, 24.8f}, 1}, {{-49.8f, -24.8f}, 1},
               {{50.5f, 0}, 0}, {{0, 25.5f}, 0},     {{90, 40}, 0}};
  for (const Case& c : cases) {
    // The same component serves all cases, so a hit from the previous one must not carry over.
    clicks->count = 0;
    Tap(c.at);
    EXPECT_EQ(clicks->count, c.hits) << c.at.x << "," << c.at.y;
  }
}

TEST(PolygonCollider2DTest, ContainsFollowsTheShapeEdgesIncluded) {
  const std::vector<Vector2> tri{{0, 0}, {10, 0}, {0, 10}};
  EXPECT_TRUE(engine::PolygonCollider2D::Contains(tri, {2, 2}));
  EXPECT_TRUE(engine::PolygonCollider2D::Contains(tri, {5, 5}));  // on the slanted edge
  // The slanted edge is x + y = 10: (5, 5) lies on it and counts as inside, (6, 6) sums to 12 and
  // is out.
  EXPECT_FALSE(engine::PolygonCollider2D::Contains(tri, {6, 6}));
  // Two points enclose no area, so even a point equal to one of them is outside.
  EXPECT_FALSE(engine::PolygonCollider2D::Contains({{0, 0}, {1, 1}}, {0, 0}));
}

TEST_F(MasksAndShapesTest, TheStencilFrameCoversTheBandAndFollowsResizesOnly) {
  // Set before the mask is added, so that the frame's renderer can take the order over from the
  // canvas.
  canvas->set_sortingOrder(7);
  auto* rt = UiRect("Clip", {100, 50}, {200, 100});
  auto* ext = rt->gameObject()->AddComponent<MaskExtension>();
  engine.Step();
  ASSERT_TRUE(ext->_go);
  auto* renderer = ext->_go->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(renderer->sortingOrder(), 7);
  EXPECT_FALSE(renderer->receiveShadows);
  const engine::Mesh* mesh = ext->_filter->sharedMesh();
  ASSERT_EQ(mesh->vertexCount(), 8);
  // Vertices 0 to 3 are the outer corners and 4 to 7 the inner ones. The band between them has
  // four sides of two triangles each: 4 * 2 * 3 = 24 indices.
  EXPECT_EQ(mesh->triangles().size(), 24u);
  // The clip is centred at (100, 50) and is 200 by 100, so its bottom-left corner is at (0, 0)
  // from the canvas centre.
  EXPECT_EQ(mesh->vertices()[4], Vector3(640 + 0, 360 + 0, 0));  // inner bottom-left, world
  EXPECT_EQ(mesh->vertices()[2], Vector3(1280, 720, 0));         // outer top-right: the canvas
  int builds = ext->frameBuilds();
  rt->set_anchoredPosition({0, 0});
  // Moving the rectangle does not rebuild the frame; the new position is picked up by the rebuild
  // that the resize below triggers.
  EXPECT_EQ(ext->frameBuilds(), builds);
  rt->set_sizeDelta({50, 50});
  EXPECT_EQ(ext->frameBuilds(), builds + 1);
  EXPECT_EQ(ext->_filter->sharedMesh()->vertices()[6], Vector3(640 + 25, 360 + 25, 0));
  // Without a canvas above it the frame draws at order 0.
  auto* loose = engine::GameObject::Create("Loose", nullptr, std::make_unique<engine::RectTransform>());
  auto* e2 = loose->AddComponent<MaskExtension>();
  engine.Step();
  ASSERT_TRUE(e2->_go);
  EXPECT_EQ(e2->_go->GetComponent<engine::MeshRenderer>()->sortingOrder(), 0);
  // The reference is taken while the mask still exists, because the mask cannot be asked for it
  // afterwards. It turns false once the stencil object has been destroyed along with its owner.
  engine::Ref<engine::GameObject> stencil = ext->_go;
  engine::Object::Destroy(rt->gameObject());
  engine.Step();
  EXPECT_FALSE(stencil);
}

// The effect holds a single set of clip values, so each rebuild aimed at it overwrites the one
// before.
TEST_F(MasksAndShapesTest, MaskValuesReachTheEffectsOfTheMaskThatRebuiltLast) {
  auto* a = UiRect("A", {0, 0}, {200, 100});
  auto* b = UiRect("B", {100, 100}, {50, 50});
  engine::GameObject* fxGo = engine::GameObject::Create("Fx", a);
  fxGo->AddComponent<engine::ParticleSystem>();
  auto* fx = fxGo->AddComponent<engine::ParticleSystemRenderer>();
  // A renderer that draws no particles is not an effect to clip.
  auto* plain = engine::GameObject::Create("Plain", a)->AddComponent<engine::MeshRenderer>();
  a->gameObject()->AddComponent<engine::Image>();
  auto* ma = a->gameObject()->AddComponent<MyMask>();
  // No step is needed: adding the mask writes the values at once. The left edge is 640 - 100 = 540
  // and the top edge 360 + 50 = 410.
  EXPECT_FLOAT_EQ(fx->propertyBlock().GetFloat("_MinX"), 540);
  EXPECT_FLOAT_EQ(fx->propertyBlock().GetFloat("_MaxY"), 410);
  EXPECT_TRUE(plain->propertyBlock().isEmpty());
  b->gameObject()->AddComponent<engine::Image>();
  auto* mb = b->gameObject()->AddComponent<MyMask>();
  // The effect sits under A, so B reaches it only when given A as the root. B's left edge is 640 +
  // 100 - 25 = 715.
  mb->RebuildMats(a);
  EXPECT_FLOAT_EQ(fx->propertyBlock().GetFloat("_MinX"), 715);
  a->set_sizeDelta({100, 100});  // mask A rebuilds on resize
  // A is now 100 wide, which puts its left edge at 640 - 50 = 590 and replaces B's value.
  EXPECT_FLOAT_EQ(fx->propertyBlock().GetFloat("_MinX"), 590);
  (void)ma;
}

TEST_F(MasksAndShapesTest, CanvasTransitionMatchesWidthOnNarrowScreens) {
  struct Case {
    int w, h;
    // 1080 / 2400 = 0.45 is narrower than the reference 720 / 1280 = 0.5625, so width is matched.
    // The canvas is then 2400 / 1.5 = 1600 units high, and 5 * 1600 / 1280 = 6.25. An equal ratio
    // still matches height.
    float match, size;
  } cases[] = {{1080, 2400, 0, 6.25f}, {720, 1280, 1, 5}, {1280, 720, 1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    engine::DeviceSettings d;
    d.screenWidth = c.w;
    d.screenHeight = c.h;
    testing_support::TestEngine eng(d);
    auto* camGo = engine::GameObject::Create("Cam");
    auto* cam = camGo->AddComponent<engine::Camera>();
    auto* root = engine::GameObject::Create("Root", nullptr, std::make_unique<engine::RectTransform>());
    auto* cv = root->AddComponent<engine::Canvas>();
    cv->set_worldCamera(cam);
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->set_referenceResolution({720, 1280});
    // Starts between the two outcomes, so both 0 and 1 have to come from the transition.
    scaler->set_matchWidthOrHeight(0.5f);
    // Added last, since it adjusts the scaler and the camera as soon as it is added and both must
    // be in place by then.
    root->AddComponent<CanvasTransition>();
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), c.match);
    EXPECT_NEAR(cam->orthographicSize, c.size, 1e-4);
  }
}

TEST_F(MasksAndShapesTest, ContentSizeIsThePreferredSizeWithoutAFitter) {
  auto* rt = UiRect("Label", {0, 0}, {10, 10});
  auto* el = rt->gameObject()->AddComponent<engine::LayoutElement>();
  el->set_minWidth(20);
  el->set_preferredWidth(120);
  el->set_minHeight(5);
  el->set_preferredHeight(30);
  auto* ci = rt->gameObject()->AddComponent<ContentImmediate>();
  EXPECT_EQ(ci->GetContentSize(), Vector2(120, 30));
  auto* fit = rt->gameObject()->AddComponent<engine::ContentSizeFitter>();
  fit->set_horizontalFit(engine::ContentSizeFitter::FitMode::MinSize);
  // Only the fitted axis switches to its minimum; the height keeps the preferred 30.
  EXPECT_EQ(ci->GetContentSize(), Vector2(20, 30));
}

TEST_F(MasksAndShapesTest, ModifyWidthKeepsTheHeight) {
  auto* rt = UiRect("Bar", {0, 0}, {100, 40});
  auto* m = rt->gameObject()->AddComponent<ModifyRectTransform>();
  m->ModifyWidth(250);
  EXPECT_EQ(rt->sizeDelta(), Vector2(250, 40));
}

TEST_F(MasksAndShapesTest, SelectingTheInputFieldPutsTheCaretAtTheEnd) {
  auto* rt = UiRect("Field", {0, 0}, {300, 40});
  auto* label = UiRect("Text", {0, 0}, {300, 40}, rt)->gameObject()->AddComponent<engine::Text>();
  rt->gameObject()->AddComponent<engine::Image>();
  auto* field = rt->gameObject()->AddComponent<MyInputField>();
  field->set_textComponent(label);
  field->set_text("hello");
  // Moves the caret away from the end first, so that the 5 below cannot be left over from
  // set_text.
  field->set_caretPosition(0);
  events->SetSelectedGameObject(rt->gameObject());
  EXPECT_TRUE(field->isSelected);
  // Selecting only raises the flag. The next frame moves the caret behind the five letters and
  // clears the flag again.
  engine.Step();
  EXPECT_FALSE(field->isSelected);
  EXPECT_EQ(field->caretPosition(), 5);
}

}  // namespace
