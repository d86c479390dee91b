#pragma once
// Script directories, computed on first access from the running device.

#include <string>

namespace LuaFramework {

class LuaConst {
 public:
  // Development layouts; nothing on the device reads them.
  static const std::string& luaDir();
  static const std::string& toluaDir();
  // "Android" on every platform.
  static const std::string& osDir();
  // persistent data dir + "/Android/Lua64" (or "Lua32" in a 32-bit process): the
  // script VM's search path.
  static const std::string& luaResDir();
  static const std::string& zbsDir();
  static constexpr bool openLuaSocket = false;
  static constexpr bool openLuaDebugger = false;

  // "Lua64" or "Lua32", after the word size of the running process.
  static std::string LuaFolderName();
  static void ResetForNewDevice();
};

}  // namespace LuaFramework
