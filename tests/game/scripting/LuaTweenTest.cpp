// LuaTween from scripts on the stepped clock: completion styles, kills with
// completion, value tweens into texts and sliders.

#include "game/scripting/LuaTween.h"

#include "engine/core/SceneLoader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/game/scripting/ScriptingFixture.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Vector3;
using engine::script::ScriptValue;

// The starting values are used by the tests: Bar stands at 0.2, and the colours of Pic and Flat
// have distinct channels so that a fade touching more than the alpha shows. Mover has neither a
// Text nor a Slider, which makes it the wrong target for the value tweens. Flat is a root outside
// Canvas, so the T helpers do not reach it.
constexpr const char* kScene = R"([
  {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Mover", "transform": {"type": "RectTransform"}},
    {"name": "Label", "transform": {"type": "RectTransform"},
     "components": [{"type": "CanvasMesh"}, {"type": "Text", "text": ""}]},
    {"name": "Bar", "transform": {"type": "RectTransform"},
     "components": [{"type": "Slider", "value": 0.2}]},
    {"name": "Pic", "transform": {"type": "RectTransform"},
     "components": [{"type": "CanvasMesh"}, {"type": "Image", "color": [0.2, 0.4, 0.6, 1]}]},
    {"name": "Twin", "transform": {"type": "RectTransform"}}]},
  {"name": "Flat", "components": [{"type": "SpriteRenderer", "color": [0.1, 0.2, 0.3, 1]}]}
])";

// Main.lua defines a global list, done, and a function Done(tag) that makes a callback adding its
// tag to the list. Tests pass such callbacks to tweens, advance the clock with engine.Step and
// then read the list through the native Done. The native T mirrors the Lua helper of the same
// name, both looking below Canvas.
class LuaTweenTest : public testing_support::ScriptingFixture {
 protected:
  LuaTweenTest() {
    engine::SceneLoader::Build(nlohmann::json::parse(kScene), nullptr, nullptr);
    WriteScript("Main.lua", R"(
      done = {}
      function Done(tag) return function() done[#done + 1] = tag end end
      function T(name) return GameObject.Find('Canvas/' .. name).transform end
      function Main() end)");
    lua = AddLuaManager();
    lua->InitStart();
    engine.log().Clear();
  }
  std::vector<ScriptValue> Do(const std::string& code) { return Run(lua, code); }
  // Reading also empties the list, so a second call reports just what finished in between. Tags
  // come back in the order the callbacks ran, which lets a test check order and repetition as well
  // as presence.
  std::vector<std::string> Done() {
    std::vector<std::string> out;
    for (const auto& v : Do("local d = done; done = {}; return unpack(d)")) out.push_back(v.ToString());
    return out;
  }
  engine::Transform* T(const char* name) { return GameObject::Find(std::string("Canvas/") + name)->transform(); }
  LuaFramework::LuaManager* lua;
};

using Strings = std::vector<std::string>;

// A step is a thirtieth of a second, so 0.5 s are 15 steps. After 10 the callback must not have
// run, after 20 it must have run once, and 10 more show that it does not run again.
TEST_F(LuaTweenTest, AMoveEndsOnItsTargetAndCallsBackOnce) {
  Do("LuaTween.MoveLocalTo(T('Mover'), 10, 20, 0, 0.5, 1, Done('moved'))");
  engine.Step(10);
  EXPECT_EQ(Done(), Strings{});
  engine.Step(10);
  EXPECT_EQ(T("Mover")->localPosition(), Vector3(10, 20, 0));
  EXPECT_EQ(Done(), Strings{"moved"});
  engine.Step(10);
  EXPECT_EQ(Done(), Strings{});
}

// The duration, 0.1 s, comes before the delay, 0.5 s. The move is therefore over after 0.6 s, and
// the 22 steps taken in all are about 0.73 s.
TEST_F(LuaTweenTest, ADelayHoldsTheStart) {
  Do("LuaTween.MoveLocalToDelay(T('Mover'), 30, 0, 0, 0.1, 0.5, 1, nil)");
  engine.Step(12);  // 0.4 s: still waiting
  EXPECT_EQ(T("Mover")->localPosition(), Vector3(0, 0, 0));
  engine.Step(10);
  EXPECT_EQ(T("Mover")->localPosition(), Vector3(30, 0, 0));
}

// A kill here means finishing early: after 2 steps of a 10 s move the object jumps to its end
// position and the callback runs, both inside the KillTween call. Scripts that wait for the
// callback are not left hanging. A nil transform must be accepted without an error.
TEST_F(LuaTweenTest, KillTweenCompletesAMoveAtOnce) {
  Do("LuaTween.MoveTo(T('Mover'), 5, 5, 0, 10, 0, 0, Done('killed'))");
  engine.Step(2);
  Do("LuaTween.KillTween(T('Mover'))");
  EXPECT_EQ(T("Mover")->position(), Vector3(5, 5, 0));
  EXPECT_EQ(Done(), Strings{"killed"});
  Do("LuaTween.KillTween(nil)");
}

// Both tweens last 10 s and no step is taken, so a tag can come from a kill alone. The scale on
// Mover stays untouched by the calls for Pic, as "scaled" never appears.
TEST_F(LuaTweenTest, KillTweenByIdReachesTheSkeletonFadeIdentifiedByItsTransform) {
  Do("LuaTween.FadeOutSpine(T('Pic'), 0, 10, Done('faded')); LuaTween.ScaleTo(T('Mover'), 2, 10, 0, Done('scaled'))");
  Do("LuaTween.KillTween(T('Pic'))");
  EXPECT_EQ(Done(), Strings{}) << "the fade's target is not the transform";
  Do("LuaTween.KillTweenByID(T('Pic'))");
  EXPECT_EQ(Done(), Strings{"faded"});
}

TEST_F(LuaTweenTest, FadeOutSpineFadesTheAlphaOfTheSkeletonBelowTheTransform) {
  // The skeleton sits on a child of Pic while the script passes Pic itself, so the fade has to
  // search below the transform.
  GameObject* hero = GameObject::Create("Hero", T("Pic"));
  auto* anim = hero->AddComponent<engine::skeleton::SkeletonAnimation>();
  anim->Initialize(engine::skeleton::SkeletonData::Parse(R"({"bones": [{"name": "root"}]})"));
  anim->set_alpha(0.8f);
  Do("LuaTween.FadeOutSpine(T('Pic'), 0.2, 1, Done('faded'))");
  // Five steps are about a sixth of the 1 s fade. The alpha must lie strictly between 0.8 and 0.2,
  // which rules out both a fade that has not begun and one that jumped to its end.
  engine.Step(5);
  EXPECT_LT(anim->alpha(), 0.8f) << "the fade starts from the skeleton's own alpha";
  EXPECT_GT(anim->alpha(), 0.2f);
  engine.Step(100);
  EXPECT_FLOAT_EQ(anim->alpha(), 0.2f);
  EXPECT_EQ(Done(), Strings{"faded"});
}

TEST_F(LuaTweenTest, StyleAAttachesNothingForAReleasedFunctionAndStyleBTestsAtCompletion) {
  // Released before the start: a style A tween never calls it.
  Do("gone = Done('never')");
  // GetFunction is called three times in this test, and each handle is released on its own.
  // Releasing this one leaves the Lua function alive, so the later handles to the same global can
  // still call it.
  auto gone = std::make_shared<engine::script::ScriptFunction>(lua->GetFunction("gone"));
  gone->Release();
  LuaFramework::LuaTween::ScaleTo(T("Mover"), 2, 0.1f, 1, gone);
  // Released after the start: a style B tween finds it released and calls nothing.
  auto late = std::make_shared<engine::script::ScriptFunction>(lua->GetFunction("gone"));
  // The order is the point: the tween is created with a live handle, which is released before the
  // first step. The scale must still reach its target, as only the callback is dropped.
  LuaFramework::LuaTween::ScaleToEx(T("Pic"), 2, 2, 1, 0.1f, 1, late);
  late->Release();
  engine.Step(10);
  EXPECT_EQ(Done(), Strings{});
  EXPECT_EQ(T("Pic")->localScale(), Vector3(2, 2, 1));
  // A function called at completion is released right after.
  auto once = std::make_shared<engine::script::ScriptFunction>(lua->GetFunction("gone"));
  LuaFramework::LuaTween::ScaleToEx(T("Pic"), 1, 1, 1, 0.1f, 1, once);
  engine.Step(10);
  // The tag "never" belongs to the shared Lua function, and this is the one tween in the test that
  // is meant to call it.
  EXPECT_EQ(Done(), Strings{"never"});
  EXPECT_FALSE(once->live());
}

// The text is sampled after each of 32 steps, a little over the 1 s duration, so fractions shown
// in the middle of the count would be caught as well as a wrong last value.
TEST_F(LuaTweenTest, GradualNumShowsWholeNumbersAndEndsExactlyOnItsTarget) {
  Do("LuaTween.GradualNum(T('Label'), 0, 100, 1, Done('counted'))");
  auto* text = T("Label")->gameObject()->GetComponent<engine::Text>();
  std::vector<std::string> seen;
  for (int i = 0; i < 32; ++i) {
    engine.Step();
    seen.push_back(text->text());
  }
  // No character outside the digits may appear, neither a decimal point nor a minus sign. This
  // holds for the count from 0 to 100 and would not suit the count down to -7 below.
  for (const std::string& s : seen) EXPECT_EQ(s.find_first_not_of("0123456789"), std::string::npos) << s;
  EXPECT_EQ(text->text(), "100");
  EXPECT_EQ(Done(), Strings{"counted"});
  // Killing a count down by its text completes it on the target as well.
  Do("LuaTween.GradualNum(T('Label'), 50, -7, 10)");
  engine.Step(2);
  // The tween is registered under the Text component and not under the transform, so that is the
  // target to stop by. The true asks for completion, which has to write -7 and not the value
  // reached after 2 steps.
  engine::TweenManager::Current().StopByTarget(text, true);
  EXPECT_EQ(text->text(), "-7");
}

// A call with a bad target logs one exact line, and the final count of 0 shows that no tween was
// left running without something to act on.
TEST_F(LuaTweenTest, ValueTweensCheckTheirTargets) {
  const std::pair<const char*, const char*> cases[] = {
      {"LuaTween.GradualNum(nil, 0, 1, 1)", "error,tr is null"},
      {"LuaTween.GradualNum(T('Mover'), 0, 1, 1)", "error,text is null"},
      {"LuaTween.GradualSlider(nil, 0, 1, 1, nil)", "error,tr is null"},
      {"LuaTween.GradualSlider(T('Mover'), 0, 1, 1, nil)", "error,slider is null"},
      {"LuaTween.FadeOutSprite(nil, 0, 1, nil)", "error,go is null"},
      {"LuaTween.FadeOutGraphic(nil, 0, 1, nil)", "error,go is null"},
  };
  for (const auto& [call, line] : cases) {
    SCOPED_TRACE(call);
    engine.log().Clear();
    Do(call);
    EXPECT_EQ(Lines(LogLevel::Error), Strings{line});
  }
  EXPECT_EQ(engine::TweenManager::Current().activeCount(), 0);
  // These two are kept apart from the table because no log line is checked for them, just that a
  // nil transform starts nothing.
  Do("LuaTween.MoveTo(nil, 1, 1, 1, 1, 0, 0, nil); LuaTween.SmoothSliderValue(nil, 0, 1, 1, nil)");
  EXPECT_EQ(engine::TweenManager::Current().activeCount(), 0);
}

TEST_F(LuaTweenTest, SmoothSliderValueStartsFromTheSliderWhenFromIsOutOfRange) {
  auto* slider = T("Bar")->gameObject()->GetComponent<engine::Slider>();
  // The start value -1 lies outside the slider's range and means "from where the slider is", here
  // 0.2. After one step of 1/30 s in 0.3 s the value must already be above 0.2. A linear run from
  // 0 would then be at about 0.06 and fail.
  Do("LuaTween.SmoothSliderValue(T('Bar'), -1, 0.5, 0.3, Done('slid'))");
  engine.Step();
  EXPECT_GT(slider->value(), 0.2f);
  EXPECT_LT(slider->value(), 0.5f);
  engine.Step(10);
  EXPECT_FLOAT_EQ(slider->value(), 0.5f);
  EXPECT_EQ(Done(), Strings{"slid"});
}

// Each shortcut moves its transform, frame by frame, exactly as the library's tween with the
// parameters the shortcut stands for moves a twin: vibrato and elasticity, the spiral's mode,
// speed and frequency, eases other than the default, a delay with an ease.
TEST_F(LuaTweenTest, ShortcutsAnimateLikeTheLibraryTweenTheyStandFor) {
  using engine::Tweens;
  struct Case {
    const char* call;
    std::function<void(engine::Transform*)> twin;
  };
  // The script call leaves out settings that the library tween spells out, so the right-hand side
  // records what the shortcut fills in, such as the 10 and the 1 for the punch. Changing a value
  // in a shortcut means changing it here too.
  const Case cases[] = {
      {"LuaTween.PunchTo(T('Mover'), 30, 10, 0, 1, nil)",
       [](engine::Transform* t) { Tweens::Punch(t, Vector3(30, 10, 0), 1, 10, 1, false); }},
      {"LuaTween.MoveSpiral(T('Mover'), 0, 0, 1, 1, nil)",
       [](engine::Transform* t) {
         Tweens::Spiral(t, 1, Vector3(0, 0, 1), engine::SpiralMode::Expand, 1, 10, 0, false);
       }},
      {"LuaTween.ScaleToDelay(T('Mover'), 3, 0.5, 0.2, 6, nil)",
       [](engine::Transform* t) { Tweens::ScaleUniform(t, 3, 0.5f).Wait(0.2f).CurveCode(6); }},
      {"LuaTween.MoveLocalTo(T('Mover'), 40, 0, 0, 1, 9, nil)",
       [](engine::Transform* t) { Tweens::MoveLocal(t, Vector3(40, 0, 0), 1).CurveCode(9); }},
      {"LuaTween.MoveLocalToDelay(T('Mover'), 0, 40, 0, 0.6, 0.1, 27, nil)",
       [](engine::Transform* t) { Tweens::MoveLocal(t, Vector3(0, 40, 0), 0.6f).Wait(0.1f).CurveCode(27); }},
  };
  engine::Transform* mover = T("Mover");
  engine::Transform* twin = T("Twin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Both transforms are put back to the same state, since a row leaves them where its tween
    // ended and exact comparison needs equal starts.
    for (engine::Transform* t : {mover, twin}) {
      t->set_localPosition(Vector3(0, 0, 0));
      t->set_localScale(Vector3(1, 1, 1));
    }
    Do(c.call);
    // The twin starts right after the script call with no step between, so both tweens see the
    // same frames and can be compared for equality, not just closeness.
    c.twin(twin);
    // Two objects that both stand still would also be equal in all frames. This flag makes sure
    // that the shortcut really did something.
    bool moved = false;
    // The 45 steps are 1.5 s, longer than any row with its delay, the longest being 1 s. The end
    // states are compared too, and no tween runs on into the next row. The asserts stop at the
    // first frame that differs, which is the useful one.
    for (int frame = 0; frame < 45; ++frame) {
      engine.Step();
      ASSERT_EQ(mover->localPosition(), twin->localPosition()) << "frame " << frame;
      ASSERT_EQ(mover->localScale(), twin->localScale()) << "frame " << frame;
      moved = moved || mover->localPosition() != Vector3(0, 0, 0) || mover->localScale() != Vector3(1, 1, 1);
    }
    EXPECT_TRUE(moved);
  }
}

TEST_F(LuaTweenTest, ARelativeRotationAddsToTheCurrentOne) {
  for (bool relative : {false, true}) {
    SCOPED_TRACE(relative);
    // The starting angle is set anew on each pass. From 30, a rotation by 40 ends at 70 when
    // relative and at 40 when absolute, so the two cases cannot be confused.
    T("Mover")->set_localEulerAngles(Vector3(0, 30, 0));
    Do(std::string("LuaTween.RotateLocalToDelay(T('Mover'), 0, 40, 0, 0.3, 0.1, 1, ") + (relative ? "true" : "false") +
       ", Done('turned'))");
    engine.Step(20);
    EXPECT_NEAR(T("Mover")->localEulerAngles().y, relative ? 70 : 40, 1e-3);
    EXPECT_EQ(Done(), Strings{"turned"});
  }
}

TEST_F(LuaTweenTest, FadesChangeTheAlphaAndKeepTheColour) {
  Do("LuaTween.FadeOutGraphic(T('Pic').gameObject, 0.25, 0.3, Done('graphic'));"
     "LuaTween.FadeOutSprite(GameObject.Find('Flat'), 0, 0.3, Done('sprite'))");
  // Fifteen steps are 0.5 s, past the 0.3 s of both fades. They end in the same frame, and the
  // tags below must come in the order the fades were started.
  engine.Step(15);
  EXPECT_EQ(T("Pic")->gameObject()->GetComponent<engine::Image>()->color(), engine::Color(0.2f, 0.4f, 0.6f, 0.25f));
  EXPECT_EQ(GameObject::Find("Flat")->GetComponent<engine::SpriteRenderer>()->color(),
            engine::Color(0.1f, 0.2f, 0.3f, 0));
  EXPECT_EQ(Done(), (Strings{"graphic", "sprite"}));
}

TEST_F(LuaTweenTest, NewWithArgumentsIsTheConstructorError) {
  EXPECT_EQ(Do("return LuaTween.New() ~= nil")[0], ScriptValue(true));
  // Do passes a Lua error on as a ScriptError. FAIL does not throw but records a failure and
  // returns, so the handler below cannot swallow it. The message is searched and not compared
  // whole, which leaves room for text around it.
  try {
    Do("LuaTween.New(1)");
    FAIL() << "no error";
  } catch (const engine::script::ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("invalid arguments to ctor method: LuaTween.New"), std::string::npos);
  }
}

}  // namespace
