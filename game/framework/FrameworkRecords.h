#pragma once
// Records declared beside the framework for the script binding; no operation of
// this system creates them.

#include <any>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace LuaFramework {

struct MsgPacket {
  uint16_t id = 0;
  int32_t seq = 0;
  uint16_t errno_ = 0;  // "errno" in scripts; the name is taken by the C library
  std::vector<uint8_t> data;
};

struct NotiData {
  std::string evName;
  std::any evParam;
  NotiData(std::string name, std::any param) : evName(std::move(name)), evParam(std::move(param)) {}
};

struct ThreadEvent {
  std::string Key;
  std::vector<std::any> evParams;
};

struct LuaStringBuffer {
  std::vector<uint8_t> buffer;
  // A copy of a native memory block of the given length.
  LuaStringBuffer(const void* source, size_t length) : buffer(length) {
    if (length) std::memcpy(buffer.data(), source, length);
  }
  explicit LuaStringBuffer(std::vector<uint8_t> bytes) : buffer(std::move(bytes)) {}
};

struct LuaRef {
  void* L = nullptr;  // the native VM handle
  int32_t reference = 0;
};

struct TimerInfo {
  int64_t tick = 0;
  bool stop = false;
  bool delete_ = false;  // "delete" in scripts
  engine::Ref<engine::Object> target;
  std::string className;
  TimerInfo(std::string name, engine::Object* obj) : target(obj), className(std::move(name)) {}
};

struct PoolInfo {
  std::string poolName;
  engine::Ref<engine::Object> prefab;
  int32_t poolSize = 0;
  bool fixedSize = false;
};

}  // namespace LuaFramework
