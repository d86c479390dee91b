#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"

namespace engine::script {

void BindParticleSystem(ScriptVM& vm) {
  using P = ParticleSystem;
  vm.Class<P>("Engine.ParticleSystem")
      .Base<Behaviour>()
      .Method("Play", &P::Play)
      .Method("Stop", &P::Stop)
      .Method("Simulate", &P::Simulate)
      .Property("isPlaying", &P::isPlaying)
      .Property("isEmitting", &P::isEmitting)
      .Property("particleCount", &P::particleCount)
      .Field("duration", &P::duration)
      .Field("loop", &P::loop)
      .Field("playOnAwake", &P::playOnAwake)
      .Field("startLifetime", &P::startLifetime)
      .Field("startSpeed", &P::startSpeed)
      .Field("startSize", &P::startSize)
      .Field("startColor", &P::startColor)
      .Field("gravityModifier", &P::gravityModifier)
      .Field("emissionRate", &P::emissionRate)
      .Field("maxParticles", &P::maxParticles)
      .Field("simulationSpeed", &P::simulationSpeed)
      .Property("renderer", &P::renderer);
  vm.Class<ParticleSystemRenderer>("Engine.ParticleSystemRenderer").Base<MeshRenderer>();
}

}  // namespace engine::script
