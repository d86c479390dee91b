// Skeletons drawn: region attachments of the atlas as textured quads on their
// bones, in draw order, tinted by slot colours and faded by the skeleton's
// alpha; and the mixing and queueing of the animation state.

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/ui/FramePainter.h"
#include "tests/engine/render/GoldenImage.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using namespace engine::skeleton;

namespace {

// A body with an arm; the arm's slot comes after the body's, so it is drawn
// over it. The atlas page: a striped region and a plain one.
constexpr const char* kPuppet = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 15, "y": 10, "rotation": 30}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"},
            {"name": "arm", "bone": "arm", "attachment": "arm", "color": "#FFFF80FF"},
            {"name": "empty", "bone": "root"}],
  "attachments": {"body": {"width": 60, "height": 80},
                  "arm": {"region": "plain", "x": 20, "width": 40, "height": 12, "color": [1, 0.5, 1, 1]}},
  "atlas": {"width": 32, "height": 16, "regions": {"body": [0, 0, 16, 16], "plain": [16, 0, 16, 16]}},
  "animations": {
    "lift": {"duration": 1, "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 60}]}}},
    "drop": {"duration": 1, "bones": {"arm": {"rotate": [{"time": 0, "angle": -60}, {"time": 1, "angle": -60}]}}}
  }})";

// Parses the puppet anew on each call, so two puppets in one test share no data. EXPECT_NE only
// records a failure: a null pointer is still returned, and the parser's message is printed with
// it.
std::shared_ptr<SkeletonData> Puppet() {
  std::string error;
  auto data = SkeletonData::Parse(kPuppet, &error);
  EXPECT_NE(data, nullptr) << error;
  return data;
}

// Paints the page to match the atlas in kPuppet. The left 16 columns are stripes four rows high,
// so rows 0-3 are yellow and rows 4-7 orange. The right 16 are plain white, which lets the arm's
// tint show unchanged when it multiplies the texture.
std::unique_ptr<Texture2D> AtlasPage() {
  std::vector<Color32> pixels(32 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x)
      pixels[static_cast<size_t>(y * 32 + x)] =
          x < 16 ? ((y / 4) % 2 ? Color32(220, 120, 40, 255) : Color32(250, 220, 90, 255))
                 : Color32(255, 255, 255, 255);
  return std::make_unique<Texture2D>(32, 16, std::move(pixels), "puppet");
}

class SkeletonDrawTest : public ::testing::Test {
 protected:
  SkeletonDrawTest() : engine(ui_test::Screen(320, 180)), page(AtlasPage()), material(Shader::Find("Sprites/Default")) {
    material.set_mainTexture(page.get());
  }

  // No MeshFilter is added here, only the renderer and the animation; the drawing test relies on
  // the filter turning up by itself.
  SkeletonAnimation* AddPuppet(const char* name, Vector3 at) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(at);
    go->AddComponent<MeshRenderer>()->set_sharedMaterial(&material);
    auto* anim = go->AddComponent<SkeletonAnimation>();
    anim->Initialize(Puppet());
    return anim;
  }

  // Members are built in the order they are declared and destroyed in reverse, so the engine
  // exists before the texture and the material's shader lookup, and outlives both.
  testing_support::TestEngine engine;
  std::unique_ptr<Texture2D> page;
  Material material;
};

TEST_F(SkeletonDrawTest, APosedSkeletonIsDrawnInDrawOrderWithSlotColoursAndItsAlpha) {
  AddPuppet("Solid", {-0.8f, 0, 0});
  SkeletonAnimation* faded = AddPuppet("Faded", {0.6f, 0, 0});
  faded->set_alpha(0.5f);
  // The numbers index the slots: 1 is the arm, 0 the body, 2 the empty slot. The arm's vertices
  // therefore come first in the mesh, which the colour checks below depend on.
  faded->skeleton()->drawOrder() = {1, 0, 2};  // the arm behind the body
  GameObject* camGo = GameObject::Create("Camera");
  camGo->transform()->set_position({0, 0, -10});
  auto* cam = camGo->AddComponent<Camera>();
  cam->orthographic = true;
  // Half the height of the view: 1.8 units over 180 pixels is 100 pixels per unit, and the 320
  // pixel width shows 3.2 units, room for both puppets side by side.
  cam->orthographicSize = 0.9f;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0.2f, 0.3f, 0.4f, 1);
  engine.Step();

  Mesh* mesh = faded->GetComponent<MeshFilter>()->sharedMesh();
  ASSERT_NE(mesh, nullptr) << "a mesh filter joins the renderer";
  // Four vertices for each of the two quads.
  EXPECT_EQ(mesh->vertexCount(), 8) << "two attachments; the empty slot draws nothing";
  EXPECT_EQ(mesh->colors32()[0].a, 128) << "the skeleton's alpha reaches every vertex";
  // The slot's #FFFF80 times the attachment's (1, 0.5, 1): red stays 255, green is halved to 128,
  // and blue keeps the slot's 0x80 = 128. Alpha is 0.5 * 255 = 127.5, rounded up to 128.
  EXPECT_EQ(mesh->colors32()[0], Color32(255, 128, 128, 128)) << "slot colour times attachment colour, arm first";

  FramePainter painter;
  FrameBuffer frame;
  painter.Paint(frame);
  EXPECT_TRUE(golden::MatchesGolden(frame, "skeleton-puppets"));
}

TEST_F(SkeletonDrawTest, AnAttachmentNamingNoRegionOrASlotNamingNoAttachmentIsRefused) {
  // The first case names no region, so the attachment's own name "a" is looked up, as with "body"
  // in the puppet, and the atlas has none. It fails though no slot uses the attachment. In the
  // second, the slot points at an attachment that is not defined.
  const char* cases[] = {
      R"({"bones": [{"name": "r"}], "attachments": {"a": {}}, "atlas": {"regions": {}}})",
      R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "attachment": "ghost"}]})",
  };
  for (const char* text : cases) {
    std::string error;
    EXPECT_EQ(SkeletonData::Parse(text, &error), nullptr) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST_F(SkeletonDrawTest, QueuedAnimationsFollowAndMixesBlendTheBonesOver) {
  SkeletonAnimation* anim = AddPuppet("P", {0, 0, 0});
  AnimationState& state = *anim->state();
  state.SetMix("lift", "drop", 0.5f);
  state.SetAnimation(0, "lift", false);
  TrackEntry* drop = state.AddAnimation(0, "drop", false, 0);
  ASSERT_NE(drop, nullptr);
  // The delay becomes the 1 s length of "lift"; the 0.5 s mix is not taken off it, so the mix runs
  // after "lift" has ended.
  EXPECT_FLOAT_EQ(drop->delay(), 1.0f) << "a zero delay waits for the end of the last entry";
  // An unknown name adds nothing to the queue: "drop" is still the entry that follows.
  EXPECT_EQ(state.AddAnimation(0, "nope", false, 0), nullptr);
  auto arm = [&] { return anim->skeleton()->bones()[1].rotation; };
  anim->Advance(0.5f);
  // Key angles are added to the bone's own 30 degrees. Halfway through "lift" the angle is 30,
  // which makes 60.
  EXPECT_NEAR(arm(), 30 + 30, 1e-3);
  anim->Advance(0.75f);  // drop started 0.25 s ago: half mixed from lift's end (60) to -60
  EXPECT_EQ(state.GetCurrent(0), drop);
  ASSERT_NE(drop->mixingFrom(), nullptr);
  // The clock is at 1.25 s, 0.25 s into a 0.5 s mix. Halfway from 60 to -60 is 0, so the arm is
  // back at its own 30 degrees.
  EXPECT_NEAR(arm(), 30 + 60 + (-60 - 60) * 0.5f, 1e-3);
  // Takes "drop" to 0.75 s, beyond the 0.5 s mix, so only its constant -60 counts and the arm
  // stands at -30.
  anim->Advance(0.5f);
  EXPECT_EQ(drop->mixingFrom(), nullptr) << "the mix is over";
  EXPECT_NEAR(arm(), 30 - 60, 1e-3);

  drop->timeScale = 0;
  float before = drop->trackTime();
  anim->Advance(1);
  EXPECT_FLOAT_EQ(drop->trackTime(), before) << "a time scale of 0 holds the entry";
}

}  // namespace
