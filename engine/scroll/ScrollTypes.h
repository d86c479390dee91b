#pragma once
// Registers the scroll layer's component types for scene files.

namespace engine {

class ComponentRegistry;

void RegisterScrollTypes(ComponentRegistry& registry);

}  // namespace engine
