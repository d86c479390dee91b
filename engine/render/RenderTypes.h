#pragma once
// Registers the render layer's component types for scene files.

namespace engine {

class ComponentRegistry;

void RegisterRenderTypes(ComponentRegistry& registry);

}  // namespace engine
