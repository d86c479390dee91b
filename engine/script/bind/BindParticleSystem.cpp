/*
 * Exposes ParticleSystem and its renderer to scripts. Play, Stop and Simulate drive the system, a
 * few read-only properties report its state, and the emission settings are plain fields.
 */
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"

namespace engine::script {

void BindParticleSystem(ScriptVM& vm) {
  using P = ParticleSystem;
  // The settings from duration to simulationSpeed are Fields, so a script write goes directly into
  // the member and no set_ function runs on the value. isPlaying, isEmitting, particleCount and
  // renderer have no setter; a script changes the running state through the methods.
  vm.Class<P>("Engine.ParticleSystem")
      .Doc("Emits and moves particles, drawn by its ParticleSystemRenderer.")
      .Base<Behaviour>()
      .Method("Play", &P::Play)
      .Doc("Starts emitting from the beginning of the duration.")
      .Method("Stop", &P::Stop)
      .Doc("Stops emitting and clears the particles alive.")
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
      .Doc("Scales the system's clock.")
      .Property("renderer", &P::renderer);
  // Adds no members: sorting and material settings come from Renderer, by way of MeshRenderer.
  vm.Class<ParticleSystemRenderer>("Engine.ParticleSystemRenderer")
      .Doc("Draws the particles of its object's system.")
      .Base<MeshRenderer>();
}

}  // namespace engine::script
