/*
 * Runs tweens on live game objects in fixed frames and checks the values they leave behind. A
 * Tweens call registers a tween and returns a handle for chaining curve, delay, loops and
 * callbacks; the value then moves as the engine steps. TweenManager finds running tweens by target
 * or id and stops them, with or without jumping to the end. Callbacks capture test locals by
 * reference, so those locals must outlive the last step. Many tests run a frame longer than the
 * tween, so rounding of the summed time cannot leave it unfinished.
 */
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

using namespace engine;
using testing_support::TestEngine;

namespace {

// The engine member is constructed before the constructor body runs, so it already exists when the
// object is created.
class TweenTest : public ::testing::Test {
 protected:
  TweenTest() {
    go = GameObject::Create("Mover");
    tr = go->transform();
  }
  // Frames of 0.1 s.
  void Step(int frames = 1) { engine.Step(frames, 0.1); }

  TestEngine engine;
  GameObject* go;
  Transform* tr;
};

// With eps at 0 this demands exact equality on each axis.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TweenTest, AMoveFollowsItsCurveAndEndsExactlyOnTheTarget) {
  int finished = 0;
  Tweens::MoveLocal(tr, {10, 0, 0}, 1).Curve(Ease::Linear).Then([&] { ++finished; });
  Step(5);
  ExpectNear(tr->localPosition(), {5, 0, 0});
  Step(4);
  EXPECT_EQ(finished, 0);
  // Takes the clock to 1.1 s, past the end. The surplus must not carry the object beyond the
  // target, which is compared with no tolerance.
  Step(2);
  ExpectNear(tr->localPosition(), {10, 0, 0}, 0);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(TweenManager::Current().activeCount(), 0);
}

TEST_F(TweenTest, TheDefaultCurveIsOutQuad) {
  Tweens::MoveLocal(tr, {10, 0, 0}, 1);
  // Half of the time gives 1 - 0.5 * 0.5 = 0.75 of the way.
  Step(5);
  EXPECT_NEAR(tr->localPosition().x, 7.5f, 1e-4);
}

TEST_F(TweenTest, TheStartValueIsReadWhenTheDelayEnds) {
  Tween t = Tweens::MoveLocal(tr, {10, 0, 0}, 1).Curve(Ease::Linear).Wait(0.5f);
  Step(3);
  EXPECT_EQ(tr->localPosition(), Vector3(0, 0, 0));
  tr->set_localPosition({4, 0, 0});  // moved during the delay
  Step(2);                           // the delay ends at 0.5 s; nothing left over
  EXPECT_NEAR(tr->localPosition().x, 4, 1e-4);
  // Half of the tween runs from the new start: 4 + (10 - 4) * 0.5 = 7. Reading the start at
  // creation would give 5.
  Step(5);
  EXPECT_NEAR(tr->localPosition().x, 7, 1e-4);
  // The handle reports the delay as it was set, not what remains of it.
  EXPECT_FLOAT_EQ(t.delay(), 0.5f);
}

TEST_F(TweenTest, StoppingByTargetWithFinishJumpsToTheEndAndCallsBackOnce) {
  int finished = 0;
  Tweens::Move(tr, {0, 8, 0}, 2).Wait(1).Then([&] { ++finished; });
  Step(2);
  // Only 0.2 s of the 1 s delay has passed, so the tween has not begun to move. Finishing must
  // still apply the end value and run the callback.
  EXPECT_EQ(TweenManager::Current().StopByTarget(tr, true), 1);
  ExpectNear(tr->position(), {0, 8, 0});
  EXPECT_EQ(finished, 1);
  Step(30);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(TweenManager::Current().IsTweening(tr));
}

TEST_F(TweenTest, StoppingWithoutFinishLeavesTheValueAndNeverCallsBack) {
  int finished = 0;
  Tween t = Tweens::MoveLocal(tr, {10, 0, 0}, 1).Curve(Ease::Linear).Then([&] { ++finished; });
  Step(3);
  TweenManager::Current().StopByTarget(tr);
  Step(20);
  EXPECT_NEAR(tr->localPosition().x, 3, 1e-4);
  EXPECT_EQ(finished, 0);
  // The handle may outlive its tween and can still be asked whether it is alive.
  EXPECT_FALSE(t.alive());
}

TEST_F(TweenTest, StoppingByIdReachesTweensWithThatIdOrThatTarget) {
  GameObject* other = GameObject::Create("Other");
  int a = 0, b = 0, c = 0;
  // This tween moves one object but carries the other's id, while the next has that object as its
  // target and no id of its own. One StopById call must find both.
  Tweens::ScaleUniform(other->transform(), 2, 1).Id(TweenId::Of(tr)).Then([&] { ++a; });
  Tweens::MoveLocal(tr, {1, 1, 1}, 1).Then([&] { ++b; });
  Tweens::MoveLocal(other->transform(), {1, 1, 1}, 1).Id("keep").Then([&] { ++c; });
  EXPECT_EQ(TweenManager::Current().StopById(TweenId::Of(tr), true), 2);
  EXPECT_EQ(a + b, 2);
  EXPECT_EQ(other->transform()->localScale(), Vector3(2, 2, 2));
  // Without the finish flag the tween just ends, so its callback count stays at 0.
  EXPECT_EQ(TweenManager::Current().StopById("keep"), 1);
  EXPECT_EQ(c, 0);
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedStopsSilently) {
  int finished = 0;
  Tweens::MoveLocal(tr, {10, 0, 0}, 1).Then([&] { ++finished; });
  Step();
  // The tween has to notice that its target is gone and drop out without writing or calling back.
  // The test reads only counters afterwards, since the transform can no longer be used.
  Object::Destroy(go);
  Step(20);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(TweenManager::Current().activeCount(), 0);
}

TEST_F(TweenTest, ACallbackMayStopTweensAndStartNewOnes) {
  int second = 0;
  Tweens::MoveLocal(tr, {1, 0, 0}, 0.2f).Then([&] {
    // Runs while the manager is in its update pass and aims at the target of the tween that is
    // just finishing. The pass must survive both this removal and the addition below.
    TweenManager::Current().StopByTarget(tr);
    Tweens::MoveLocal(tr, {2, 0, 0}, 0.2f).Then([&] { ++second; });
  });
  Step(2);
  EXPECT_NEAR(tr->localPosition().x, 1, 1e-5);
  Step(3);
  EXPECT_EQ(second, 1);
  EXPECT_NEAR(tr->localPosition().x, 2, 1e-5);
}

TEST_F(TweenTest, RotationTakesTheShortWayUnlessRelative) {
  tr->set_localEulerAngles({0, 0, 350});
  Tweens::RotateLocal(tr, {0, 0, 10}, 1).Curve(Ease::Linear);
  // From 350 to 10 the short way is 20 degrees up through 360, so half way is 0. Plain
  // interpolation of the numbers would pass through 180.
  Step(5);
  EXPECT_NEAR(tr->localEulerAngles().z, 0, 1e-3);
  Step(6);
  EXPECT_NEAR(tr->localEulerAngles().z, 10, 1e-3);
  tr->set_localEulerAngles({0, 0, 0});
  // A relative turn keeps its full 270 degrees, with 135 at half time. The short way would be 90
  // degrees backwards.
  Tweens::RotateLocal(tr, {0, 0, 270}, 1).Curve(Ease::Linear).Relative();
  Step(5);
  EXPECT_NEAR(tr->localEulerAngles().z, 135, 1e-3);
  Step(6);
  EXPECT_NEAR(tr->localEulerAngles().z, 270, 1e-3);
}

// The offset adds to the start: (1, 1, 0) + (2, 0, 0) = (3, 1, 0). Taken as absolute, it would end
// at (2, 0, 0).
TEST_F(TweenTest, RelativeMovesAddToTheStart) {
  tr->set_localPosition({1, 1, 0});
  Tweens::MoveLocal(tr, {2, 0, 0}, 0.5f).Relative();
  Step(6);
  ExpectNear(tr->localPosition(), {3, 1, 0});
}

TEST_F(TweenTest, APunchShakesAndComesBackToTheStart) {
  tr->set_localPosition({5, 0, 0});
  Tweens::Punch(tr, {0, 2, 0}, 1, 10, 1);
  float maxY = 0;
  // Nine short frames cover 0.1125 s. The usual 0.1 s frames would step over the first peak.
  for (int i = 0; i < 9; ++i) {
    engine.Step(1, 0.0125);  // quarter swings: the first peak lies at 0.05 s
    maxY = std::max(maxY, std::fabs(tr->localPosition().y));
  }
  EXPECT_GT(maxY, 1.5f);
  Step(11);
  ExpectNear(tr->localPosition(), {5, 0, 0});
}

// Forty frames of 0.025 s sample the whole second. The small negative bound only allows for
// rounding.
TEST_F(TweenTest, APunchWithoutElasticityNeverSwingsBackPastTheStart) {
  Tweens::Punch(tr, {0, 2, 0}, 1, 10, 0);
  for (int i = 0; i < 40; ++i) {
    engine.Step(1, 0.025);
    EXPECT_GE(tr->localPosition().y, -1e-5f);
  }
}

TEST_F(TweenTest, ASpiralCirclesTheAxisAndEndsOnItsRadius) {
  Tweens::Spiral(tr, 1, {0, 0, 1}, SpiralMode::Expand, 1, 10, 0);
  Step(11);
  // Ten whole turns on a radius of speed x duration = 1.
  EXPECT_NEAR(tr->localPosition().magnitude(), 1, 1e-3);
  EXPECT_NEAR(tr->localPosition().z, 0, 1e-5);
  // Starts the second spiral from the origin. Its radius shrinks back to zero, so only the depth
  // of 3 along the axis remains.
  tr->set_localPosition({0, 0, 0});
  Tweens::Spiral(tr, 1, {0, 0, 1}, SpiralMode::ExpandThenContract, 1, 10, 3);
  Step(11);
  ExpectNear(tr->localPosition(), {0, 0, 3}, 1e-3);
}

TEST_F(TweenTest, IntegerValuesStepInWholeNumbersAndEndOnTheTarget) {
  int value = 0;
  std::vector<int> seen;
  // The per-frame callback runs after the setter, including on the last frame, so the last value
  // recorded is the target itself.
  Tweens::Int([&] { return value; }, [&](int v) { value = v; }, 100, 1).EachFrame([&] { seen.push_back(value); });
  Step(12);
  EXPECT_EQ(value, 100);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(TweenTest, FloatValuesGoThroughTheirGetterAndSetter) {
  float v = 1;
  Tweens::Float([&] { return v; }, [&](float x) { v = x; }, 0, 0.5f).Curve(Ease::Linear);
  Step(2);
  // The getter supplies the start of 1, and two of five frames take off 0.4.
  EXPECT_NEAR(v, 0.6f, 1e-5);
  Step(4);
  EXPECT_FLOAT_EQ(v, 0);
}

TEST_F(TweenTest, ColourAlphaAndFillTweensReachGraphicsAndRenderers) {
  GameObject* ui = GameObject::Create("Ui", nullptr, std::make_unique<RectTransform>());
  auto* img = ui->AddComponent<Image>();
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->set_color({0.2f, 0.4f, 0.6f, 1});
  Tweens::GraphicAlpha(img, 0, 1);
  Tweens::Fill(img, 0.25f, 1);
  Tweens::SpriteAlpha(sr, 0.5f, 1);
  // The delay keeps this tween out of the first second, when the alpha tween writes to the same
  // colour.
  Tweens::GraphicColor(img, Color::red(), 1).Wait(1);
  Step(11);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0.25f);
  EXPECT_FLOAT_EQ(sr->color().a, 0.5f);
  EXPECT_FLOAT_EQ(sr->color().b, 0.6f);
  Step(11);
  EXPECT_EQ(img->color(), Color::red());
}

TEST_F(TweenTest, YoyoLoopsComeBackAndInfiniteLoopsNeverFinish) {
  Tweens::MoveLocal(tr, {10, 0, 0}, 0.5f).Curve(Ease::Linear).Repeat(2, LoopMode::Yoyo);
  Step(7);
  // The first pass ends at 0.5 s. At 0.7 s the way back is 0.2 / 0.5 = 0.4 done, which leaves 10 -
  // 4 = 6. The count of 2 includes the return.
  EXPECT_NEAR(tr->localPosition().x, 6, 1e-4);
  Step(5);
  EXPECT_NEAR(tr->localPosition().x, 0, 1e-5);
  // A count of -1 repeats without end. Fifty frames are 5 s, or 25 passes of 0.2 s.
  Tween forever = Tweens::ScaleUniform(tr, 2, 0.2f).Repeat(-1);
  Step(50);
  EXPECT_TRUE(forever.playing());
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
  Time::set_timeScale(0);
  float a = 0, b = 0;
  Tweens::Float([&] { return a; }, [&](float v) { a = v; }, 1, 1).Curve(Ease::Linear);
  Tweens::Float([&] { return b; }, [&](float v) { b = v; }, 1, 1).Curve(Ease::Linear).IgnoreTimeScale();
  Step(5);
  EXPECT_FLOAT_EQ(a, 0);
  EXPECT_NEAR(b, 0.5f, 1e-5);
  // The time scale is global, so it is put back for whatever runs next.
  Time::set_timeScale(1);
}

TEST_F(TweenTest, ATweenStartedDuringTheUpdatePassMovesFromTheNextFrame) {
  float v = 0;
  // The outer tween is a plain timer: a constant getter, an empty setter and a callback after one
  // frame. The inner tween is created in the middle of the pass and must not receive that frame's
  // time as well.
  Tweens::Float([&] { return 0.0f; }, [](float) {}, 1, 0.1f).Then([&] {
    Tweens::Float([&] { return v; }, [&](float x) { v = x; }, 1, 1).Curve(Ease::Linear);
  });
  Step();
  EXPECT_FLOAT_EQ(v, 0);
  Step();
  EXPECT_NEAR(v, 0.1f, 1e-5);
}

// Progress cannot be elapsed time divided by duration here, so a duration of zero has to count as
// finished at once.
TEST_F(TweenTest, ZeroDurationTweensFinishOnTheirFirstFrame) {
  int done = 0;
  Tweens::MoveLocal(tr, {3, 0, 0}, 0).Then([&] { ++done; });
  Step();
  EXPECT_EQ(done, 1);
  ExpectNear(tr->localPosition(), {3, 0, 0});
}

// Gives the component tests a suite name of their own on the same fixture.
class TweenAnimationTest : public TweenTest {};

TEST_F(TweenAnimationTest, AnAuthoredAnimationPlaysRewindsAndPlaysAgain) {
  auto* anim = go->AddComponent<TweenAnimation>();
  anim->kind = TweenAnimation::Kind::LocalMove;
  anim->endValue = {0, 10, 0};
  anim->duration = 1;
  // Code 1 is the linear curve, so the expected heights are plain fractions of 10.
  anim->easeCode = 1;
  // Set before the first frame, so the component does not start by itself and the three steps
  // below leave the object where it was.
  anim->autoPlay = false;
  Step(3);
  EXPECT_EQ(tr->localPosition(), Vector3(0, 0, 0));
  anim->Play();
  Step(5);
  EXPECT_NEAR(tr->localPosition().y, 5, 1e-4);
  // Puts the start value back at once, without waiting for a frame, and holds it there until Play
  // is called.
  anim->Rewind();
  EXPECT_NEAR(tr->localPosition().y, 0, 1e-5);
  Step(3);
  EXPECT_NEAR(tr->localPosition().y, 0, 1e-5);
  anim->Play();
  Step(11);
  EXPECT_NEAR(tr->localPosition().y, 10, 1e-5);
  // Rewinding must work after the animation has finished too: the next Play starts from 0 and
  // reaches 2 after two frames.
  anim->Rewind();
  anim->Play();
  Step(2);
  EXPECT_NEAR(tr->localPosition().y, 2, 1e-4);
}

TEST_F(TweenAnimationTest, ASceneFileAnimationStartsOnItsOwn) {
  const char* node = R"({"name": "Spin", "components": [
      {"type": "TweenAnimation", "kind": 3, "endValue": [2, 2, 2], "duration": 0.5, "easeCode": 1}]})";
  GameObject* spin = SceneLoader::Instantiate(nlohmann::json::parse(node));
  ASSERT_NE(spin, nullptr);
  // Nothing calls Play here. The 0.7 s leave two frames to spare beyond the duration of 0.5 s.
  Step(7);
  EXPECT_EQ(spin->transform()->localScale(), Vector3(2, 2, 2));
}

}  // namespace
