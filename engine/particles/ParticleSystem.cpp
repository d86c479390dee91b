/*
 * Runs a particle emitter and turns its live particles into a mesh of squares. While playing,
 * Update has Simulate age, move and retire particles and then add new ones through Emit;
 * LateUpdate rebuilds the mesh from the result. The live particles are the first alive_ entries of
 * particles_, in no fixed order, and Emit overwrites the slot just past them.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kGravity = -9.81f;
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  // A call while already playing leaves the clock and the emission debt alone, so the duration
  // does not restart.
  if (!playing_) {
    elapsed_ = 0;
    emitDebt_ = 0;
  }
  playing_ = true;
}

void ParticleSystem::Stop() {
  playing_ = false;
  alive_ = 0;
  elapsed_ = 0;
  emitDebt_ = 0;
}

ParticleSystemRenderer* ParticleSystem::renderer() const { return GetComponent<ParticleSystemRenderer>(); }

void ParticleSystem::Update() {
  if (playing_) Simulate(Time::deltaTime() * simulationSpeed);
}

void ParticleSystem::LateUpdate() { UpdateMesh(); }

void ParticleSystem::UpdateMesh() {
  ParticleSystemRenderer* r = renderer();
  if (!r) return;
  auto* filter = GetComponent<MeshFilter>();
  if (!filter) filter = gameObject()->AddComponent<MeshFilter>();
  // An idle system costs nothing once its mesh is empty.
  if (alive_ == 0 && filter->sharedMesh() && filter->sharedMesh()->vertexCount() == 0) return;
  vertices_.clear();
  colors_.clear();
  uv_.clear();
  triangles_.clear();
  for (size_t i = 0; i < alive_; ++i) {
    const Particle& p = particles_[i];
    float h = p.size / 2;
    auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), {p.position + Vector3(-h, -h, 0), p.position + Vector3(-h, h, 0),
                                       p.position + Vector3(h, h, 0), p.position + Vector3(h, -h, 0)});
    Color32 c = Color32::From(p.color);
    colors_.insert(colors_.end(), {c, c, c, c});
    uv_.insert(uv_.end(), {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)});
    // Corners run bottom left, top left, top right, bottom right; the second particle has base 4
    // and gets 4, 5, 6 and 6, 7, 4.
    triangles_.insert(triangles_.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
  }
  filter->mesh()->Assign(vertices_, colors_, uv_, {}, triangles_);
}

void ParticleSystem::Emit() {
  size_t cap = static_cast<size_t>(std::max(maxParticles, 0));
  if (alive_ >= cap) return;
  // The store grows only when the cap is raised, never per particle.
  if (particles_.size() < cap) particles_.resize(cap);
  // A cheap deterministic direction in the cone above the emitter.
  seed_ = seed_ * 1664525u + 1013904223u;
  float angle = static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24) * 6.2831853f;
  Particle& p = particles_[alive_++];
  p.position = {};
  p.velocity = Vector3(std::cos(angle) * 0.5f, 1.0f, std::sin(angle) * 0.5f) * startSpeed;
  p.size = startSize;
  p.color = startColor;
  p.age = 0;
  p.lifetime = startLifetime;
}

void ParticleSystem::Simulate(float dt) {
  if (!playing_ || dt <= 0) return;
  float g = kGravity * gravityModifier * dt;
  for (size_t i = 0; i < alive_;) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last live particle fills the gap, and i stays put so that the moved one is also
      // handled in this step.
      p = particles_[--alive_];
      continue;
    }
    p.velocity.y += g;
    p.position = p.position + p.velocity * dt;
    ++i;
  }
  if (isEmitting()) {
    float window = loop ? dt : std::min(dt, duration - elapsed_);
    // The fraction carries over: at rate 10 and dt 0.016 each step adds 0.16, so the seventh
    // reaches 1.12, emits one and keeps about 0.12.
    emitDebt_ += emissionRate * window;
    while (emitDebt_ >= 1.0f) {
      emitDebt_ -= 1.0f;
      Emit();
    }
  }
  elapsed_ += dt;
  if (loop && duration > 0 && elapsed_ >= duration) elapsed_ = std::fmod(elapsed_, duration);
  // A one-shot system plays on until its last particle dies, because Simulate moves nothing once
  // playing_ is false.
  if (!loop && elapsed_ >= duration && alive_ == 0) playing_ = false;
}

}  // namespace engine
