#pragma once
// Util: the static surface scripts call for time, hashing, memory, network
// status and UI helpers. This file holds the call convention by dotted path;
// the other operations join it with the features they serve.

#include "engine/script/ScriptValue.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace LuaFramework {

class Util {
 public:
  using ScriptValue = engine::script::ScriptValue;

  // Calls the script function module.func as a plain function (the module table
  // is not passed as self) with args in order; returns its results. Nothing
  // when no script manager is registered with the facade, when the VM is
  // absent, or when the function is missing (the miss is logged). A script
  // error surfaces as engine::script::ScriptError.
  static std::optional<std::vector<ScriptValue>> CallMethod(std::string_view module, std::string_view func,
                                                            std::span<const ScriptValue> args = {});

  // ---- Time, hashing, formatting, memory, files, network, UI (UtilSurface.cpp) ----

  // Milliseconds since 1970-01-01 00:00:00 UTC.
  static int64_t GetTime();
  // MD5 of the bytes of source, 32 lowercase hex digits.
  static std::string md5(std::string_view source);
  // MD5 of a file and its length; ("", 0) when it cannot be read.
  static std::tuple<std::string, int64_t> md5file(const std::string& file);
  // "{0:F}KB" below a megabyte, else "{0:F}MB", two decimals.
  static std::string NumberString(int64_t size);
  static void ClearMemory();
  static void ClearCache();
  static void Shutdown();
  // The whole file as text; "" when it cannot be read.
  static std::string GetFileText(const std::string& path);
  static int NetStatus();
  static bool NetAvailable() { return NetStatus() != 0; }
  static bool IsWifi() { return NetStatus() == 2; }
  static void FillAmountChangeValue(engine::GameObject* go, float from, float to, float time);
  static void ClearChild(engine::Transform* tr);
  static void StartDotweenAnimation(engine::GameObject* go);
  static void PauseDotweenAnimation(engine::GameObject* go);
  static void LoadShaderMaterial(engine::GameObject* go);
  static void ButtonOnOff(engine::GameObject* go, bool flag);
  static void ImageOnOff(engine::GameObject* go, bool flag);
  static void SetSpineOrder(engine::GameObject* go, int order);
  static void SetTextColor(engine::Transform* tr, engine::Color color);
  static void SetTextAlignment(engine::Transform* tr, int alignment);
  static void SetLayoutElementPreferredHeight(engine::GameObject* go, float height);
  static void GrayAndCancelClick(engine::GameObject* go, bool isGray, bool canClick, bool isRecursive);
  static engine::Vector2 GetContSizeImmediate(engine::Transform* tr);
  static engine::Vector3 ConvertPosBetweenCam(engine::Transform* cam01, engine::Transform* cam02,
                                              engine::Vector3 source);
};

}  // namespace LuaFramework
