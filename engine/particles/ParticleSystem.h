#pragma once
// ParticleSystem: emits particles at a rate for a duration (looping or not)
// and moves them on the engine clock under gravity until their lifetime ends.
// The particle store is sized once to maxParticles: no allocation per frame.
// simulationSpeed scales the frame time; particles take startColor and
// startSize when emitted. After each update the system refreshes the mesh its
// ParticleSystemRenderer draws.

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"

#include <vector>

namespace engine {

class ParticleSystemRenderer;

class ParticleSystem final : public Behaviour {
  ENGINE_TYPE(ParticleSystem)

 public:
  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float size = 0;
    Color color = Color::white();
    float age = 0;
    float lifetime = 0;
  };

  void Awake() override;
  void Update() override;
  void LateUpdate() override;

  // Starts (or resumes) emitting from the beginning of the duration.
  void Play();
  // Stops emitting and clears the particles alive.
  void Stop();
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && (loop || elapsed_ < duration); }

  // Advances the simulation by dt seconds (Update does it with the frame's time).
  void Simulate(float dt);

  float duration = 5.0f;
  bool loop = true;
  bool playOnAwake = true;
  float startLifetime = 1.0f;
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  Color startColor = Color::white();
  float simulationSpeed = 1.0f;
  float gravityModifier = 0.0f;
  float emissionRate = 10.0f;  // particles per second
  int maxParticles = 1000;

  int particleCount() const { return static_cast<int>(alive_); }
  const Particle& particle(int i) const { return particles_[static_cast<size_t>(i)]; }
  ParticleSystemRenderer* renderer() const;
  // Fills the renderer's mesh with the particles alive (LateUpdate does it).
  void UpdateMesh();

 private:
  void Emit();

  std::vector<Particle> particles_;
  std::vector<Vector3> vertices_;
  std::vector<Color32> colors_;
  std::vector<Vector2> uv_;
  std::vector<uint32_t> triangles_;
  size_t alive_ = 0;
  float elapsed_ = 0;
  float emitDebt_ = 0;
  uint32_t seed_ = 17;
  bool playing_ = false;
};

}  // namespace engine
