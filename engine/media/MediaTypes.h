#pragma once
// Registers the media layer's component types for scene files.

namespace engine {

class ComponentRegistry;

void RegisterMediaTypes(ComponentRegistry& registry);

}  // namespace engine
