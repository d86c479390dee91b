#pragma once
// Registers the UI layer's component types for scene files.

namespace engine {

class ComponentRegistry;

void RegisterUiTypes(ComponentRegistry& registry);

}  // namespace engine
