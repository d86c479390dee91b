// The effect controllers as scripts drive them: sorting orders and layers
// propagated, play and stop, skeleton animations with callbacks and events.

#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/CanvasMesh.h"
#include "game/effects/BloodController.h"
#include "game/effects/ParticleController.h"
#include "game/effects/ParticleOrder.h"
#include "game/effects/ParticleScaler.h"
#include "game/effects/PlayParticleCtr.h"
#include "game/effects/SpineController.h"
#include "game/effects/UIRendererCtrl.h"
#include "tests/game/scripting/ScriptingFixture.h"

using namespace engine;
using engine::skeleton::SkeletonAnimation;
using engine::skeleton::SkeletonData;

namespace {

// Each test builds its objects in C++, drives the controllers through Lua snippets that share one
// Lua state, then checks the engine components directly. Globals such as fx or spine therefore
// survive from one Script call to the next within a test.
class EffectControllersTest : public testing_support::ScriptingFixture {
 protected:
  EffectControllersTest() {
    // record appends to the global calls table and Calls joins it with semicolons, so one string
    // comparison checks the number, the order and the content of the callbacks.
    WriteScript("Main.lua",
                "calls = {} function record(s) calls[#calls + 1] = s end "
                "function Calls() return table.concat(calls, ';') end function Main() end");
    lua = AddLuaManager();
    lua->InitStart();
    // Startup may log lines of its own. Clearing them lets the tests compare the whole list of
    // errors with exactly what their scripts caused.
    engine.log().Clear();
  }
  // An effect with three particle systems (one inactive) at orders 3, 5, 4.
  GameObject* Effect() {
    auto* fx = GameObject::Create("fx");
    int orders[] = {3, 5, 4};
    for (int i = 0; i < 3; ++i) {
      auto* child = GameObject::Create("ps" + std::to_string(i), fx->transform());
      // With playOnAwake off, a system found playing later was started by the Play call under
      // test.
      child->AddComponent<ParticleSystem>()->playOnAwake = false;
      child->AddComponent<ParticleSystemRenderer>()->set_sortingOrder(orders[i]);
      // The inactive third child separates controllers that reach inactive objects from those that
      // visit only active ones.
      if (i == 2) child->SetActive(false);
    }
    return fx;
  }
  std::vector<int> Orders(GameObject* fx) {
    std::vector<int> out;
    // Passing true includes the inactive child, so the result has three entries in the order the
    // children were created.
    for (auto* r : fx->GetComponentsInChildren<ParticleSystemRenderer>(true)) out.push_back(r->sortingOrder());
    return out;
  }
  std::string Calls() { return Run(lua, "return Calls()").at(0).To<std::string>(); }
  void Script(const std::string& code) { Run(lua, code); }

  LuaFramework::LuaManager* lua;
};

TEST_F(EffectControllersTest, ParticleControllerShiftsEveryOrderKeepingTheirDifferences) {
  auto* fx = Effect();
  fx->AddComponent<ParticleController>();
  Script("fx = GameObject.Find('fx'):GetComponent('ParticleController') fx:SetSortingOrder(10)");
  // The lowest order, 3, is moved to 10 and the others shift by the same 7: 5 becomes 12 and 4
  // becomes 11.
  EXPECT_EQ(Orders(fx), (std::vector<int>{10, 12, 11})) << "inactive systems included";
  // The lowest order is already 10, so setting 10 again must shift by nothing. A controller still
  // measuring from the original 3 would add another 7.
  Script("fx:SetSortingOrder(10) fx:AddSortingOrder(0)");
  EXPECT_EQ(Orders(fx), (std::vector<int>{10, 12, 11}));
  Script("fx:AddSortingOrder(-10) fx:SetSortingLayer('Effects')");
  EXPECT_EQ(Orders(fx), (std::vector<int>{0, 2, 1}));
  for (auto* r : fx->GetComponentsInChildren<ParticleSystemRenderer>(true)) EXPECT_EQ(r->sortingLayerName(), "Effects");
  Script("fx:Play()");
  for (auto* p : fx->GetComponentsInChildren<ParticleSystem>(true)) EXPECT_TRUE(p->isPlaying());
  Script("fx:Stop()");
  for (auto* p : fx->GetComponentsInChildren<ParticleSystem>(true)) EXPECT_FALSE(p->isPlaying());
}

TEST_F(EffectControllersTest, AnEmptyOrMissingLayerIsReportedByEveryControllerAndChangesNothing) {
  auto* fx = Effect();
  fx->AddComponent<ParticleController>();
  fx->AddComponent<PlayParticleCtr>();
  fx->AddComponent<SpineController>();
  Script(
      "local go = GameObject.Find('fx') "
      "for _, name in ipairs({'ParticleController', 'PlayParticleCtr', 'SpineController'}) do "
      "  go:GetComponent(name):SetSortingLayer('') go:GetComponent(name):SetSortingLayer(nil) end");
  // Three controllers, each called with an empty string and with nil, give six identical errors.
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>(6, "error,layer is null"));
  for (auto* r : fx->GetComponentsInChildren<ParticleSystemRenderer>(true)) EXPECT_EQ(r->sortingLayerName(), "Default");
}

TEST_F(EffectControllersTest, PlayParticleCtrRewritesOrdersOfEveryRendererUnderItsRootSeenOnce) {
  auto* fx = Effect();
  auto* other = Effect();
  other->set_name("other");
  // A plain mesh renderer under the root shows that AddSortOrder is not limited to particle
  // renderers: its 7 becomes 8.
  GameObject::Create("mesh", fx->transform())->AddComponent<MeshRenderer>()->set_sortingOrder(7);
  auto* ctr = GameObject::Create("ctr")->AddComponent<PlayParticleCtr>();
  Script(
      "ctr = GameObject.Find('ctr'):GetComponent('PlayParticleCtr') ctr.root = GameObject.Find('fx').transform "
      "ctr:AddSortOrder(1)");
  EXPECT_EQ(ctr->root(), fx->transform());
  EXPECT_EQ(Orders(fx), (std::vector<int>{4, 6, 5}));
  EXPECT_EQ(fx->transform()->Find("mesh")->gameObject()->GetComponent<MeshRenderer>()->sortingOrder(), 8);
  // The root was already used by the first AddSortOrder, so assigning another one comes too late:
  // Play still starts the systems under fx.
  Script("ctr.root = GameObject.Find('other').transform ctr:AddSortOrder(0) ctr:Play()");
  EXPECT_EQ(Orders(other), (std::vector<int>{3, 5, 4})) << "the first root stays";
  for (auto* p : fx->GetComponentsInChildren<ParticleSystem>(true)) EXPECT_TRUE(p->isPlaying());
}

TEST_F(EffectControllersTest, ParticleOrderAndScalerReachTheActiveSystems) {
  auto* fx = Effect();
  fx->AddComponent<ParticleOrder>()->ChangeParticleOrder(20);
  // ParticleOrder writes the value as it is instead of shifting, so 3 and 5 both become 20. The
  // inactive system keeps its 4.
  EXPECT_EQ(Orders(fx), (std::vector<int>{20, 20, 4}));
  auto* scaler = fx->AddComponent<ParticleScaler>();
  auto* ps = fx->transform()->GetChild(0)->gameObject()->GetComponent<ParticleSystem>();
  // The starting values are read before scaling, so the checks hold whatever the component's
  // defaults are.
  float speed = ps->startSpeed, size = ps->startSize;
  ps->gravityModifier = 1;
  // Scaling works on the current values, so two calls with 2 multiply by 4 in total. The third
  // call, with a scale of 0, must leave both the values and the transform as they were.
  Script(
      "local s = GameObject.Find('fx'):GetComponent('ParticleScaler') s:FlushScale(2, false) s:FlushScale(2, false) "
      "s:FlushScale(0, true)");
  EXPECT_FLOAT_EQ(ps->startSpeed, speed * 4);
  EXPECT_FLOAT_EQ(ps->startSize, size * 4);
  EXPECT_FLOAT_EQ(ps->gravityModifier, 4);
  EXPECT_EQ(fx->transform()->localScale(), Vector3(1, 1, 1));
  // ScaleParticle sets the local scale on the object itself as well as on the child that holds the
  // system.
  scaler->ScaleParticle(3);
  EXPECT_EQ(ps->transform()->localScale(), Vector3(3, 3, 3));
  EXPECT_EQ(fx->transform()->localScale(), Vector3(3, 3, 3));
}

// The hit event lies halfway through attack and carries the integer 7, which listeners receive as
// their second argument. The tests' step counts depend on these durations.
constexpr const char* kSkeleton = R"({"bones": [{"name": "root"}],
  "animations": {"attack": {"duration": 0.5, "events": [{"time": 0.25, "name": "hit", "int": 7}]},
                 "idle": {"duration": 1.0}}})";

class SpineControllerTest : public EffectControllersTest {
 protected:
  SpineControllerTest() {
    auto* go = GameObject::Create("hero");
    anim = go->AddComponent<SkeletonAnimation>();
    anim->Initialize(SkeletonData::Parse(kSkeleton));
    mesh = go->AddComponent<MeshRenderer>();
    go->AddComponent<SpineController>();
    Script("spine = GameObject.Find('hero'):GetComponent('SpineController')");
  }
  SkeletonAnimation* anim;
  MeshRenderer* mesh;
};

TEST_F(SpineControllerTest, AOneShotCallsItsCallbackOnceOnCompletionAndALoopNever) {
  Script("spine:SetAnimation('attack', false, function() record('done') end)");
  EXPECT_EQ(Run(lua, "return spine:GetAnimation()").at(0).To<std::string>(), "attack");
  // Ten steps of 0.1 make 1.0 second, twice the length of attack, so a callback that fired again
  // would show up as a second entry.
  engine.Step(10, 0.1);
  EXPECT_EQ(Calls(), "done");
  Script("spine:SetAnimation('idle', true, function() record('loop') end)");
  // Three seconds cover about three rounds of idle, yet the looped animation's callback is not
  // called.
  engine.Step(30, 0.1);
  EXPECT_EQ(Calls(), "done");
  EXPECT_FLOAT_EQ(anim->gameObject()->GetComponent<SpineController>()->GetAnimationDuration("attack"), 0.5f);
}

TEST_F(SpineControllerTest, TwoListenersDeliverEachEventTwiceUntilRemoved) {
  Script(
      "spine:SetEventListener(function(go, v) record(go.name .. v) end) "
      "spine:SetEventListener(function(go, v) record('b' .. v) end) spine:SetAnimation('attack', true)");
  // After 0.3 seconds the track has passed the event at 0.25 once, so two entries mean two
  // subscriptions and not two rounds.
  engine.Step(3, 0.1);
  EXPECT_EQ(Calls(), "b7;b7") << "two subscriptions, both calling the function stored last";
  Script("spine:RemoveEventListener() calls = {}");
  // The loop runs from 0.3 to 0.8 seconds and meets the event again at 0.75, so the empty result
  // is not for want of an event.
  engine.Step(5, 0.1);
  EXPECT_EQ(Calls(), "") << "the stored function is released";
  Script("spine:SetEventListener(function(go, v) record(go.name .. v) end)");
  // The next event falls at 1.25 seconds, between 0.8 and 1.3. It is recorded twice because
  // RemoveEventListener dropped one of the two subscriptions and the new call added another.
  engine.Step(5, 0.1);
  EXPECT_EQ(Calls(), "hero7;hero7") << "one subscription is left from before";
  Script("spine:SetEventListener(nil)");
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"func is null"});
}

TEST_F(SpineControllerTest, FlipTimeScaleSortingAndNamesReachTheRuntime) {
  Script("spine:SetFlipX(true) spine:SetTimeScale(2) spine:SetSortingOrder(9) spine:SetAnimationName('idle')");
  EXPECT_TRUE(anim->skeleton()->flipX);
  EXPECT_FLOAT_EQ(anim->timeScale, 2);
  EXPECT_EQ(mesh->sortingOrder(), 9);
  EXPECT_EQ(anim->AnimationName(), "idle");
  // A step of 0.25 at time scale 2 advances the track by 0.5.
  engine.Step(1, 0.25);
  EXPECT_NEAR(anim->state()->GetCurrent(0)->trackTime(), 0.5f, 1e-4);
  Script("spine:ClearAnimation(3)");
  EXPECT_EQ(anim->AnimationName(), "") << "either form clears track 0";
  SpineController* c = anim->gameObject()->GetComponent<SpineController>();
  EXPECT_TRUE(c->HasAnimation("idle"));
  EXPECT_FALSE(c->HasAnimation("run"));
  // An unknown animation name yields a duration of 0 instead of failing.
  EXPECT_EQ(c->GetAnimationDuration("run"), 0);
}

TEST_F(EffectControllersTest, UIRendererCtrlAndBloodControllerDriveTheirTargets) {
  auto* ui = GameObject::Create("ui");
  auto* cr = ui->AddComponent<CanvasMesh>();
  ui->AddComponent<UIRendererCtrl>();
  Script(
      "c = GameObject.Find('ui'):GetComponent('UIRendererCtrl') c:CanvasCull() "
      "c:SetCanvasColor({r=0.2,g=0.4,b=0.6,a=1}) c:SetCanvasAlpha(0.5)");
  EXPECT_TRUE(cr->cull());
  EXPECT_EQ(cr->GetColor(), Color(0.2f, 0.4f, 0.6f, 0.5f)) << "the alpha replaces only the colour's alpha";
  // SetCanvasAlpha takes red, green and blue from the CanvasMesh's current colour. Had it started
  // from _canvasColor, they would have become 0 here.
  Script("c:CanvasRender() c._canvasColor = {r=0,g=0,b=0,a=0} c:SetCanvasAlpha(0.25)");
  EXPECT_FALSE(cr->cull());
  EXPECT_EQ(cr->GetColor(), Color(0.2f, 0.4f, 0.6f, 0.25f)) << "_canvasColor is only stored";
  EXPECT_EQ(ui->GetComponent<UIRendererCtrl>()->_canvasColor, Color(0, 0, 0, 0));

  auto* bar = GameObject::Create("bar")->AddComponent<BloodController>();
  auto* target = GameObject::Create("target")->transform();
  target->set_position({1, 2, 5});
  bar->SetTarget(target);
  // SetTarget places the bar at once, without a step, and takes only x and y: the target's z of 5
  // becomes 0.
  EXPECT_EQ(bar->transform()->position(), Vector3(1, 2, 0));
  // An offset of 0.02 on both axes is a distance of about 0.028, just under the threshold, so the
  // step leaves the bar in place.
  target->set_position({1.02f, 2.02f, 0});
  engine.Step();
  EXPECT_EQ(bar->transform()->position(), Vector3(1, 2, 0)) << "moves of under ~0.0316 are ignored";
  // The distance is now 0.1, above the threshold, and a single step brings the bar all the way to
  // the target.
  target->set_position({1.1f, 2, 0});
  engine.Step();
  EXPECT_NEAR(bar->transform()->position().x, 1.1f, 1e-5);
  // A null target is ignored and the bar keeps the one it had.
  bar->SetTarget(nullptr);
  EXPECT_EQ(bar->target.get(), target);

  // A new target moves the bar onto it at once, however close it is.
  struct Case {
    // The first and third cases lie within the follow threshold, at 0.01 and 0.02, the second has
    // no distance at all and the fourth is far away. The first also starts the bar at z 3, which
    // must become 0.
    Vector3 bar, target;
  } cases[] = {{{1, 2, 3}, {1.01f, 2, 7}}, {{0, 0, 0}, {0, 0, 0}}, {{4, 4, 0}, {4, 4.02f, 1}}, {{0, 0, 0}, {9, -9, 0}}};
  // No step runs inside the loop, so the position checked comes from SetTarget alone.
  for (const Case& c : cases) {
    bar->transform()->set_position(c.bar);
    auto* other = GameObject::Create("other")->transform();
    other->set_position(c.target);
    bar->SetTarget(other);
    EXPECT_EQ(bar->transform()->position(), Vector3(c.target.x, c.target.y, 0));
    EXPECT_EQ(bar->target.get(), other);
  }
}

}  // namespace
