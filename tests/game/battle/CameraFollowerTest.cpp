// The camera helpers: bounded smooth follow, screen points in local space and
// the field of view of tall screens.

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "game/battle/CameraAdapter.h"
#include "game/battle/CameraFollower.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The screen of 200 x 100 and an orthographic size of 5, which is half the height, give a view 20
// wide and 10 high. The expected bounds rest on its halves, 10 and 5.
class CameraFollowerTest : public ::testing::Test {
 protected:
  CameraFollowerTest() : engine(Device()) {
    auto* go = GameObject::Create("cam");
    cam = go->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5;
    follower = go->AddComponent<CameraFollower>();
    target = GameObject::Create("target")->transform();
    engine.Step();  // Start measures the view
  }
  static DeviceSettings Device() {
    DeviceSettings d;
    d.screenWidth = 200;
    d.screenHeight = 100;
    return d;
  }
  Vector3 Pos() { return follower->transform()->position(); }

  testing_support::TestEngine engine;
  Camera* cam;
  CameraFollower* follower;
  Transform* target;
};

TEST_F(CameraFollowerTest, TheBoundKeepsTheWholeViewInsideTheRectangle) {
  follower->SetBound(0, 0, 100, 50);
  // The rectangle shrinks by half a view on each side: x runs from 10 to 90 and y from 5 to 45,
  // which is a width of 80 and a height of 40.
  EXPECT_EQ(follower->bound(), Rect(10, 5, 80, 40));
  follower->_offset = {1, 2, -10};
  target->set_position({500, -500, 0});
  follower->SetTarget(target);
  // The target plus the offset is (501, -498, -10). x is clamped to 90 and y to 5, while z keeps
  // the offset's value.
  EXPECT_EQ(Pos(), Vector3(90, 5, -10)) << "jumps at once, clamped";
}

// Until SetBound is called the bound is an empty rectangle at 0, which leaves x and y a single
// allowed position.
TEST_F(CameraFollowerTest, WithoutABoundEveryPositionClampsToTheOrigin) {
  target->set_position({30, 40, 0});
  follower->SetTarget(target);
  EXPECT_EQ(Pos(), Vector3(0, 0, 0));
}

TEST_F(CameraFollowerTest, FollowingMovesAFractionOfTheWayAndLandsWhenTheStepClampsToOne) {
  follower->SetBound(-1000, -1000, 2000, 2000);
  follower->SetTarget(target);
  follower->smooth = 1;
  target->set_position({10, 0, 0});
  engine.Step(1, 0.25);
  // The step is smooth times the frame time, 1 * 0.25, so a quarter of the 10 units is covered.
  EXPECT_NEAR(Pos().x, 2.5f, 1e-4);
  follower->smooth = 5;
  engine.Step(1, 0.5);
  // Here 5 * 0.5 is 2.5, which is clamped to 1: the camera lands on the target instead of
  // overshooting.
  EXPECT_NEAR(Pos().x, 10.0f, 1e-4);
  target->set_position({10.05f, 0, 0});
  engine.Step(1, 0.5);
  EXPECT_NEAR(Pos().x, 10.0f, 1e-4) << "0.05 away is close enough";
}

TEST_F(CameraFollowerTest, ScreenToLocalPointNeedsATransform) {
  EXPECT_EQ(follower->ScreenToLocalPoint(nullptr, 1, 2), Vector2(0, 0));
  EXPECT_EQ(engine.log().Texts(LogLevel::Error), std::vector<std::string>{"tr is null"});
  auto* panel = GameObject::Create("panel")->transform();
  panel->set_position({3, 0, 0});
  // (100, 50) is the middle of the screen and the camera stands at x 0; seen from a panel at x 3
  // that is -3.
  Vector2 centre = follower->ScreenToLocalPoint(panel, 100, 50);
  EXPECT_NEAR(centre.x, -3.0f, 1e-3) << "the screen centre is the camera's position";
  EXPECT_NEAR(centre.y, 0.0f, 1e-3);
  follower->SetCullingMask(5);
  EXPECT_EQ(cam->cullingMask, 5);
}

TEST(CameraAdapterTest, TallScreensWidenTheFieldOfViewUpTo42Degrees) {
  struct Case {
    // 1080 x 1920 and the landscape screen keep 35 degrees, 1080 x 2400 reaches the limit of 42,
    // and 1080 x 2160 falls in between.
    int w, h;
    float fov;
  } cases[] = {{1080, 1920, 35}, {1080, 2400, 42}, {1080, 2160, 40.09f}, {1920, 1080, 35}};
  for (const Case& c : cases) EXPECT_NEAR(CameraAdapter::FieldOfViewFor(c.w, c.h), c.fov, 0.01f) << c.w << "x" << c.h;
}

}  // namespace
