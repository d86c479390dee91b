/*
 * Tells the component registry which fields the particle components have and how to set them: the
 * emitter's public settings as pointers to data members, the renderer's sorting values through its
 * set_ members.
 */
#include "engine/particles/ParticleTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"

namespace engine {

void RegisterParticleTypes(ComponentRegistry& r) {
  // Scene files refer to these strings, so they must stay as they are even when a member is
  // renamed.
  r.Register<ParticleSystem>()
      .Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("simulationSpeed", &ParticleSystem::simulationSpeed)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("maxParticles", &ParticleSystem::maxParticles);
  r.Register<ParticleSystemRenderer>()
      .Base<Renderer>()
      .Field("sortingLayerName", &ParticleSystemRenderer::set_sortingLayerName)
      .Field("sortingOrder", &ParticleSystemRenderer::set_sortingOrder);
}

}  // namespace engine
