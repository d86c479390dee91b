// The skeletal animation runtime: data from JSON, tracks, loops, completion,
// events, flip and time scale.

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine::skeleton;

namespace {

// The arm sits 2 along x from the root and turns 90 degrees in one second. One event lies in the
// middle of "wave" and one exactly on its end, which exercises the boundary. "idle" gives no
// duration, so its last key at 2 has to supply it.
constexpr const char* kHero = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 2}],
  "slots": [{"name": "hand", "bone": "arm"}],
  "animations": {
    "wave": {"duration": 1.0,
             "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
             "events": [{"time": 0.5, "name": "hit", "int": 3}, {"time": 1.0, "name": "end", "int": 9}]},
    "idle": {"bones": {"root": {"translate": [{"time": 0, "x": 0}, {"time": 2, "x": 4}]}}}
  }})";

// Uses EXPECT because an ASSERT returns without a value and cannot be used in a function that
// returns one. On failure the caller gets null.
std::shared_ptr<SkeletonData> Hero() {
  std::string error;
  auto data = SkeletonData::Parse(kHero, &error);
  EXPECT_NE(data, nullptr) << error;
  return data;
}

TEST(SkeletonDataTest, BonesSlotsAndAnimationsComeFromTheFileWithTheirDurations) {
  testing_support::TestEngine engine;
  std::string path = engine.dir().path() + "/hero.json";
  engine::fs::WriteFile(path, kHero);
  auto data = SkeletonData::LoadFile(path);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->bones().size(), 2u);
  // Names in the file become indexes into the bone list: the arm's parent is bone 0 and the hand's
  // bone is 1.
  EXPECT_EQ(data->bones()[1].parent, 0);
  EXPECT_EQ(data->slots()[0].bone, 1);
  EXPECT_FLOAT_EQ(data->FindAnimation("wave")->duration, 1.0f);
  EXPECT_FLOAT_EQ(data->FindAnimation("idle")->duration, 2.0f) << "the last key without a duration";
  EXPECT_EQ(data->FindAnimation("run"), nullptr);
}

// The four texts are broken JSON, a bone with an unknown parent, a slot on an unknown bone and an
// animation of an unknown bone. Each must give null and fill the error text.
TEST(SkeletonDataTest, MalformedFilesAreReportedNotThrown) {
  const char* cases[] = {"{", R"({"bones": [{"name": "a", "parent": "b"}]})",
                         R"({"bones": [], "slots": [{"name": "s", "bone": "x"}]})",
                         R"({"animations": {"a": {"bones": {"ghost": {}}}}})"};
  for (const char* text : cases) {
    std::string error;
    EXPECT_EQ(SkeletonData::Parse(text, &error), nullptr) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  std::string error;
  EXPECT_EQ(SkeletonData::LoadFile("/no/such/file.json", &error), nullptr);
}

TEST(AnimationStateTest, AOneShotCompletesOnceAndFiresItsEventsInOrder) {
  auto data = Hero();
  AnimationState state(data);
  std::vector<std::string> seen;
  state.AddEventListener([&](TrackEntry&, const EventData& e) { seen.push_back(e.name + std::to_string(e.intValue)); });
  TrackEntry* entry = state.SetAnimation(0, "wave", false);
  ASSERT_NE(entry, nullptr);
  int completions = 0;
  // Set after the track starts but before the first Update, which is early enough because
  // completion is reported from Update.
  entry->Complete = [&](TrackEntry&) { ++completions; };
  state.Update(0.4f);
  EXPECT_TRUE(seen.empty());
  state.Update(0.4f);
  EXPECT_EQ(seen, std::vector<std::string>{"hit3"});
  // The clock goes from 0.8 to 1.2, past the event that sits exactly on the duration. The further
  // 5 seconds must add neither an event nor a second completion.
  state.Update(0.4f);
  state.Update(5);
  EXPECT_EQ(seen, (std::vector<std::string>{"hit3", "end9"}));
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(entry->IsComplete());
}

TEST(AnimationStateTest, ALoopCompletesEveryPassAndRepeatsItsEvents) {
  // The state receives a temporary pointer and plays on after this line, so it needs its own share
  // of the skeleton data.
  AnimationState state(Hero());
  int hits = 0, completions = 0;
  state.AddEventListener([&](TrackEntry&, const EventData& e) { hits += e.name == "hit"; });
  TrackEntry* entry = state.SetAnimation(0, "wave", true);
  entry->Complete = [&](TrackEntry&) { ++completions; };
  // A single large step must still walk each pass: ends at 1 and 2, hits at 0.5, 1.5 and 2.5, and
  // 2.6 - 2 = 0.6 left in the current pass.
  state.Update(2.6f);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(hits, 3);
  EXPECT_NEAR(entry->AnimationTime(), 0.6f, 1e-4);
}

TEST(AnimationStateTest, SettingTheTrackTimeSeeksWithoutFiringTheEventsBetween) {
  AnimationState state(Hero());
  int hits = 0;
  state.AddEventListener([&](TrackEntry&, const EventData&) { ++hits; });
  TrackEntry* entry = state.SetAnimation(0, "wave", false);
  entry->set_trackTime(0.9f);
  // Playback moves from 0.9 to 0.95. The event at 0.5 was jumped over and the one at 1.0 is not
  // yet reached, so no event is due.
  state.Update(0.05f);
  EXPECT_EQ(hits, 0);
  EXPECT_EQ(state.SetAnimation(0, "nope", true), nullptr);
  EXPECT_EQ(state.GetCurrent(0), entry) << "an unknown name keeps the track";
  state.ClearTrack(0);
  EXPECT_EQ(state.GetCurrent(0), nullptr);
}

TEST(SkeletonAnimationTest, TimeScaleFlipAndTheCurrentNameShapeThePose) {
  testing_support::TestEngine engine;
  auto* anim = engine::GameObject::Create("hero")->AddComponent<SkeletonAnimation>();
  anim->Initialize(Hero());
  anim->set_AnimationName("wave");
  EXPECT_EQ(anim->AnimationName(), "wave");
  anim->timeScale = 0.5f;
  // The time scale halves the frame, so the arm turns 90 * 0.125 = 11.25 degrees. It turns about
  // its own origin, which is why its world x stays at 2.
  engine.Step(1, 0.25);  // 0.125 s of animation
  const Bone& arm = anim->skeleton()->bones()[1];
  EXPECT_NEAR(arm.rotation, 11.25f, 1e-3);
  EXPECT_NEAR(arm.worldX, 2.0f, 1e-4);
  anim->skeleton()->flipX = true;
  // Advancing by zero works out the world positions again without moving the clock, so the flip
  // shows at once.
  anim->Advance(0);
  EXPECT_NEAR(anim->skeleton()->bones()[1].worldX, -2.0f, 1e-4) << "mirrored about the root";
  anim->set_AnimationName("");
  EXPECT_EQ(anim->AnimationName(), "");
}

}  // namespace

namespace {

// One listener removes itself and adds 64 others while it is being called. Delivery must therefore
// cope with the listener list changing and growing under it.
TEST(AnimationStateTest, ListenersMayUnsubscribeAndSubscribeWhileAnEventIsDelivered) {
  AnimationState state(Hero());
  int first = 0, added = 0;
  // Declared ahead and captured by reference, since the listener needs its own id and that is
  // known only once AddEventListener returns.
  int id = 0;
  id = state.AddEventListener([&](TrackEntry&, const EventData&) {
    ++first;
    // The callback goes on using its captures after this call, so removal must not destroy the
    // running function before it returns.
    state.RemoveEventListener(id);
    for (int i = 0; i < 64; ++i) state.AddEventListener([&](TrackEntry&, const EventData&) { ++added; });
  });
  state.SetAnimation(0, "wave", true);
  state.Update(0.6f);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(added, 0) << "listeners added during delivery wait for the next event";
  EXPECT_EQ(state.eventListenerCount(), 64u);
  // The clock reaches 1.1, so "end" is delivered once to each of the 64 added listeners. The first
  // one stays out because it removed itself.
  state.Update(0.5f);  // "end" at 1.0
  EXPECT_EQ(added, 64);
  EXPECT_TRUE(state.RemoveLastEventListener());
  EXPECT_EQ(state.eventListenerCount(), 63u);
}

}  // namespace
