#pragma once
// Registers the system's component types with the engine's component registry,
// so scene files and scripts can name them. Idempotent.

namespace LuaFramework {

void RegisterGameTypes();

}  // namespace LuaFramework
