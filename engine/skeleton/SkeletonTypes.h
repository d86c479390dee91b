#pragma once
// Registers the skeleton layer's component types for scene files.

namespace engine {

class ComponentRegistry;

void RegisterSkeletonTypes(ComponentRegistry& registry);

}  // namespace engine
