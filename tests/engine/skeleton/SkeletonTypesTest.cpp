// The skeleton component placed by scene files: its skeleton given inline,
// the animation it starts with, and skeletons that do not parse.

#include "engine/skeleton/SkeletonTypes.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using engine::skeleton::SkeletonAnimation;

namespace {

// "wave" lasts 1.5 although its last key is at 1. At double speed the few frames played here stay
// far from that end.
constexpr const char* kSkeleton = R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 1}],
  "slots": [{"name": "hand", "bone": "arm"}],
  "animations": {"wave": {"duration": 1.5, "bones": {"arm": {"rotate": [{"time": 0, "angle": 0},
                                                                     {"time": 1, "angle": 90}]}}},
                 "idle": {"duration": 1}}})";

class SkeletonTypesTest : public ::testing::Test {
 protected:
  // The fields are raw JSON members pasted after the type, so they must form valid JSON without a
  // trailing comma. The pointer returned belongs to the built object, which each caller destroys
  // at the end of its pass. No root gives null.
  SkeletonAnimation* Build(const std::string& fields, std::string* warnings) {
    auto roots = SceneLoader::Build(
        nlohmann::json::parse(R"({"name": "Hero", "components": [{"type": "SkeletonAnimation", )" + fields + "}]}"),
        nullptr, nullptr, warnings);
    return roots.empty() ? nullptr : roots.front()->GetComponent<SkeletonAnimation>();
  }

  testing_support::TestEngine engine;
};

TEST_F(SkeletonTypesTest, ASceneSkeletonStartsItsAnimationWithTheLoopAndTimeScaleGiven) {
  // The object form and the text form of the same skeleton.
  for (std::string data : {std::string(kSkeleton), nlohmann::json(std::string(kSkeleton)).dump()}) {
    SCOPED_TRACE(data.substr(0, 12));
    std::string warnings;
    SkeletonAnimation* anim =
        Build(R"("startingAnimation": "wave", "loop": false, "timeScale": 2, "skeletonData": )" + data, &warnings);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(warnings, "");
    ASSERT_TRUE(anim->valid());
    EXPECT_EQ(anim->AnimationName(), "wave");
    auto* entry = anim->state()->GetCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->loop());
    // One frame passes before the measurement, so whatever happens as the component starts stays
    // out of the difference.
    engine.Step();
    float before = entry->trackTime();
    engine.Step(3, 1.0 / 30.0);
    // Three frames of 1/30 s at a time scale of 2 move the track by 0.2 s.
    EXPECT_NEAR(entry->trackTime() - before, 3 * 2 / 30.0, 1e-4);
    // Removes the first hero before the second form is built, so only one is animated at a time.
    Object::DestroyImmediate(anim->gameObject());
  }
}

// A skeleton without a starting name is valid but idle. One that does not parse leaves the
// component in place, invalid and with a warning. A missing skeleton is invalid too, but is no
// reason to warn.
TEST_F(SkeletonTypesTest, WithoutAStartingAnimationOrAValidSkeletonNothingPlays) {
  struct Case {
    std::string fields;
    bool valid;
    const char* warning;
  } cases[] = {
      {std::string(R"("skeletonData": )") + kSkeleton, true, ""},
      {R"("startingAnimation": "wave", "skeletonData": {"bones": [{"name": "arm", "parent": "nowhere"}]})", false,
       "bad value for SkeletonAnimation.skeletonData"},
      {R"("startingAnimation": "wave", "skeletonData": "not json")", false,
       "bad value for SkeletonAnimation.skeletonData"},
      {R"("startingAnimation": "wave")", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    std::string warnings;
    SkeletonAnimation* anim = Build(c.fields, &warnings);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->valid(), c.valid);
    EXPECT_EQ(anim->AnimationName(), "");
    // Searching for an empty text succeeds in any string, so this line proves nothing for cases
    // without a warning. The check below covers them by demanding that no warning was written.
    EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
    if (!*c.warning) {
      EXPECT_EQ(warnings, "");
    }
    // A frame is run for invalid components too, since their update has to cope with having no
    // skeleton.
    engine.Step();
    Object::DestroyImmediate(anim->gameObject());
  }
}

}  // namespace
