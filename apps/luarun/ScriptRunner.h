#pragma once
// The script runner's boot: the startup sequence on the emulated device, then
// the scripts of one directory started the way the game manager starts them
// once resources are ready, without any resource update.

#include <string>

namespace engine {
class Engine;
}

namespace luarun {

class ScriptRunner {
 public:
  // scriptDir: searched before every other script directory; its Main.lua is
  // the scripts' entry file. package: the package to boot from, or "" for the
  // runner's own boot scene.
  ScriptRunner(std::string scriptDir, std::string package);

  // Boots and starts the scripts. False with *error (a script error: message
  // and traceback) when something failed.
  bool Boot(engine::Engine& engine, std::string* error);

  // The runner's boot scene: the canvas with the loading panel and the
  // bootstrap component, as a package's first scene has them.
  static const char* BootScene();

 private:
  bool LoadBootScene(engine::Engine& engine, std::string* error);
  bool StartScripts(std::string* error);

  std::string scriptDir_;
  std::string package_;
};

}  // namespace luarun
