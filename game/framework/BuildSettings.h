#pragma once
// Settings fixed when the application is built: the server addresses. Each has a
// compiled-in default (CMake cache variables); the development host may replace
// one at launch (--set NAME=VALUE) before anything reads it.

#include <string>
#include <vector>

namespace LuaFramework {

class BuildSettings {
 public:
  // "CheckHost": host[:port] of the check server.
  static constexpr const char* kCheckHost = "CheckHost";
  // "ContentUrl": the built-in content server address that the check file
  // switches on.
  static constexpr const char* kContentUrl = "ContentUrl";
  // "GameHost": host[:port] of the game server.
  static constexpr const char* kGameHost = "GameHost";

  static const std::string& Get(const std::string& name);
  // False when no build setting has that name.
  static bool Set(const std::string& name, const std::string& value);
  static std::vector<std::string> Names();
};

}  // namespace LuaFramework
