#pragma once
// Registers the particle layer's component types for scene files.

namespace engine {

class ComponentRegistry;

void RegisterParticleTypes(ComponentRegistry& registry);

}  // namespace engine
