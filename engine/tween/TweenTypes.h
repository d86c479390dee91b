#pragma once
// Registers the tween layer's component types for scene files.

namespace engine {

class ComponentRegistry;

void RegisterTweenTypes(ComponentRegistry& registry);

}  // namespace engine
