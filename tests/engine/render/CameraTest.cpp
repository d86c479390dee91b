/*
 * Checks how Camera converts between world, viewport and screen coordinates, how it takes its
 * pixel size, and how the main camera is chosen. The fixture places one tagged camera off the
 * origin at (10, 20, -10), so a conversion that forgot the camera's position would fail. Screen
 * and viewport points carry the distance from the camera in z.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() : engine(ui_test::Screen(1280, 720)) {
    GameObject* go = GameObject::Create("Main");
    go->set_tag("MainCamera");
    go->transform()->set_position({10, 20, -10});
    cam = go->AddComponent<Camera>();
  }
  testing_support::TestEngine engine;
  Camera* cam;
};

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
  EXPECT_NEAR(a.z, b.z, 1e-3);
}

TEST_F(CameraTest, AnOrthographicCameraMapsItsViewToTheScreen) {
  cam->orthographic = true;
  cam->orthographicSize = 5;
  EXPECT_EQ(cam->pixelWidth(), 1280);
  EXPECT_NEAR(cam->aspect(), 1280.0f / 720.0f, 1e-6);
  ExpectNear(cam->WorldToScreenPoint({10, 20, 0}), {640, 360, 10});
  // A size of 5 is half the view's height, so 5 units above the camera is the top edge, y = 720.
  ExpectNear(cam->WorldToScreenPoint({10, 25, 0}), {640, 720, 10});
  ExpectNear(cam->WorldToViewportPoint({10 - 5 * 1280.0f / 720.0f, 15, 3}), {0, 0, 13});
  ExpectNear(cam->ScreenToWorldPoint({0, 0, 10}), {10 - 5 * 1280.0f / 720.0f, 15, 0});
}

TEST_F(CameraTest, APerspectiveCameraWidensWithDistance) {
  cam->orthographic = false;
  cam->fieldOfView = 90;
  // At distance 10 a 90 degree view is 20 units high.
  ExpectNear(cam->WorldToViewportPoint({10, 30, 0}), {0.5f, 1, 10});
  // At depth 5 the view reaches 5 units up and 5 x 1280/720, about 8.89, to the right, which is
  // where x = 1280 points.
  Vector3 w = cam->ScreenToWorldPoint({1280, 360, 5});
  ExpectNear(w, {10 + 5 * 1280.0f / 720.0f, 20, -5});
  Vector3 origin, dir;
  cam->ScreenPointToRay({640, 360}, origin, dir);
  ExpectNear(dir, {0, 0, 1});
}

TEST_F(CameraTest, ConversionsRoundTripThroughTheScreen) {
  for (bool ortho : {true, false}) {
    SCOPED_TRACE(ortho);
    cam->orthographic = ortho;
    // Turning the camera around two axes makes the round trip depend on its rotation as well as
    // its position.
    cam->transform()->set_eulerAngles({0, 30, 10});
    Vector3 p{3, -4, 12};
    ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)), p);
    ExpectNear(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(p)), p);
  }
}

TEST_F(CameraTest, ATargetTextureSetsThePixelSize) {
  RenderTexture target(256, 128);
  cam->set_targetTexture(&target);
  EXPECT_EQ(cam->pixelWidth(), 256);
  EXPECT_EQ(cam->pixelHeight(), 128);
  cam->orthographic = true;
  ExpectNear(cam->WorldToScreenPoint({10, 20, 0}), {128, 64, 10});
  // The target is a local while the camera belongs to the fixture, so it is detached before it
  // goes out of scope.
  cam->set_targetTexture(nullptr);
}

TEST_F(CameraTest, TheMainCameraIsTheEnabledOneTaggedMain) {
  EXPECT_EQ(Camera::main(), cam);
  GameObject* other = GameObject::Create("Other");
  other->AddComponent<Camera>();
  EXPECT_EQ(Camera::allCameras().size(), 2u);
  // The second camera has no main tag, so it counts in allCameras but does not step in when the
  // tagged one is disabled.
  cam->set_enabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(CameraClearFlagsName(CameraClearFlags::SolidColor), "SolidColor");
}

}  // namespace
