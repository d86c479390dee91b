// Particles drawn: a square per living particle in the start colour and size,
// through the system's renderer and its material, on the stepped clock.

#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Shader.h"
#include "engine/ui/FramePainter.h"
#include "tests/engine/render/GoldenImage.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(ParticleDrawTest, LivingParticlesAreDrawnInTheirStartColourAndSize) {
  testing_support::TestEngine engine(ui_test::Screen(320, 180));
  Material additive(Shader::Find("Particles/Additive"));
  GameObject* fx = GameObject::Create("Sparks");
  fx->transform()->set_position({0, -1, 0});
  auto* ps = fx->AddComponent<ParticleSystem>();
  fx->AddComponent<ParticleSystemRenderer>()->set_sharedMaterial(&additive);
  // The 20 steps of 0.05 s below make one second, less than the 1.5 s lifetime, so no particle has
  // expired when the image is taken. At 20 a second, about 20 are alive.
  ps->emissionRate = 20;
  ps->startLifetime = 1.5f;
  ps->startSpeed = 1.5f;
  ps->startSize = 0.12f;
  ps->startColor = Color(1, 0.5f, 0.2f, 0.8f);
  ps->gravityModifier = 0.1f;
  GameObject* camGo = GameObject::Create("Camera");
  camGo->transform()->set_position({0, 0, -10});
  auto* cam = camGo->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 1.2f;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0.05f, 0.05f, 0.1f, 1);
  engine.Step(20, 0.05);

  Mesh* mesh = fx->GetComponent<MeshFilter>()->sharedMesh();
  ASSERT_NE(mesh, nullptr);
  // Each square has four corners, so the mesh holds four vertices per living particle.
  EXPECT_EQ(mesh->vertexCount(), ps->particleCount() * 4);
  EXPECT_EQ(mesh->colors32()[0], Color32::From(ps->startColor));
  FramePainter painter;
  FrameBuffer frame;
  painter.Paint(frame);
  EXPECT_TRUE(golden::MatchesGolden(frame, "particles-sparks"));

  // One frame after Stop() the mesh must be empty, although the particles had lifetime left. The
  // pointer fetched earlier is read again, so the system has to refill that same mesh.
  ps->Stop();
  engine.Step();
  EXPECT_EQ(mesh->vertexCount(), 0) << "a stopped system draws nothing";
}

TEST(ParticleDrawTest, SimulationSpeedScalesTheClock) {
  testing_support::TestEngine engine;
  auto* slow = GameObject::Create("slow")->AddComponent<ParticleSystem>();
  auto* fast = GameObject::Create("fast")->AddComponent<ParticleSystem>();
  slow->emissionRate = fast->emissionRate = 10;
  slow->startLifetime = fast->startLifetime = 100;
  slow->simulationSpeed = 0.5f;
  fast->simulationSpeed = 2;
  // Ten steps of 0.1 s make one second of engine time. At half speed that is 0.5 s * 10 = 5
  // particles, at double speed 2 s * 10 = 20. The lifetime of 100 keeps any from expiring before
  // the count.
  engine.Step(10, 0.1);
  EXPECT_EQ(slow->particleCount(), 5);
  EXPECT_EQ(fast->particleCount(), 20);
}

}  // namespace
