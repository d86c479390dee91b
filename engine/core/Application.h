#pragma once
// What the running application knows about itself and its device, as static
// accessors over the current engine.

#include "engine/core/Device.h"

#include <string>

namespace engine {

class Application {
 public:
  static RuntimePlatform platform();
  static const std::string& identifier();
  static const std::string& version();
  static const std::string& persistentDataPath();
  static const std::string& packageContentPath();
  static const std::string& dataPath();
  static const std::string& temporaryCachePath();
  static NetworkReachability internetReachability();
  static int targetFrameRate();
  static void set_targetFrameRate(int fps);
  // Ends the application after the current frame with the exit code.
  static void Quit(int exitCode = 0);
  static bool isQuitting();
};

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  static int sleepTimeout();
  static void set_sleepTimeout(int timeout);
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

class Input {
 public:
  static bool multiTouchEnabled();
  static void set_multiTouchEnabled(bool enabled);
};

}  // namespace engine
