// Particles on the engine clock: emission, lifetime, play and stop.

#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(ParticleSystemTest, EmitsAtItsRateAndParticlesDieAfterTheirLifetime) {
  testing_support::TestEngine engine;
  auto* go = GameObject::Create("fx");
  auto* ps = go->AddComponent<ParticleSystem>();
  go->AddComponent<ParticleSystemRenderer>();
  ps->emissionRate = 10;
  ps->startLifetime = 0.5f;
  EXPECT_TRUE(ps->isPlaying()) << "plays on wake by default";
  // Three steps of 0.1 s at 10 particles per second give 3, and none has yet reached its 0.5 s
  // lifetime.
  engine.Step(3, 0.1);
  EXPECT_EQ(ps->particleCount(), 3);
  engine.Step(10, 0.1);
  EXPECT_GE(ps->particleCount(), 4) << "steady state: about rate x lifetime";
  EXPECT_LE(ps->particleCount(), 5);
  EXPECT_GT(ps->particle(0).position.y, 0);
  EXPECT_NE(ps->renderer(), nullptr);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  // Stop removes the live particles at once; stepping on shows that emission has ended too.
  engine.Step(3, 0.1);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST(ParticleSystemTest, AOneShotEmitsForItsDurationThenEndsWhenTheLastParticleDies) {
  testing_support::TestEngine engine;
  auto* ps = GameObject::Create("fx")->AddComponent<ParticleSystem>();
  ps->loop = false;
  ps->duration = 0.3f;
  ps->emissionRate = 10;
  ps->startLifetime = 0.25f;
  ps->maxParticles = 2;
  // 0.3 s at 10 per second would emit 3 particles, so a count of 2 can only come from the cap.
  engine.Step(3, 0.1);
  EXPECT_EQ(ps->particleCount(), 2) << "capped at maxParticles";
  // This reaches 0.8 s, past the latest possible death at 0.3 s of emission plus 0.25 s of life.
  engine.Step(5, 0.1);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

}  // namespace
