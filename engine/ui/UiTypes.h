#pragma once
// Registers the component types of the render, UI and tween layers with the
// component registry, so scene files can create them and set their fields.
// The registry calls this once, when it is created.

namespace engine {

class ComponentRegistry;

void RegisterUiTypes(ComponentRegistry& registry);

}  // namespace engine
