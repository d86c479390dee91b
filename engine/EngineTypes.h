#pragma once
// Registers every layer's component types with the component registry, so scene
// files and scripts can name them. The host calls it once before loading scenes;
// calling it again does nothing.

namespace engine {

void RegisterEngineTypes();

}  // namespace engine
