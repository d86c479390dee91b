#pragma once
// The binding layer's own Lua scripts, built into the binary so the layer works
// wherever the executable runs. They are found by the script loader after every
// search path entry, under these names:
//   engine/values    Vector2, Vector3, Color (run when the VM is created)
//   engine/event     the Event class behind the frame beats
//   engine/routine   coroutine.start / wait / waitrealtime / step /
//                    waitendofframe / stop, resumed by the engine
//   engine/base      the base script run by ScriptVM::Start
// A scripts directory may ship its own file of the same name to replace one.

#include <optional>
#include <string_view>

namespace engine::script {

std::optional<std::string_view> FindSupportScript(std::string_view name);

}  // namespace engine::script
