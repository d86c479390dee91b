/*
 * Releases a function that is still live, then drops the leading argument.
 */
#include "game/scripting/LuaCallback.h"

namespace LuaFramework {

void LuaCallback::Dispose() {
  if (func_ && func_->live()) func_->Release();
  obj_ = ScriptValue();
}

}  // namespace LuaFramework
