#pragma once
// Event codes the network layer queues for the scripts, and the kinds of
// connection loss and states of the mine connection.

#include <cstdint>

namespace LuaFramework {

struct Protocol {
  static constexpr const char* Connect = "50101";
  static constexpr const char* Exception = "50102";
  static constexpr const char* Disconnect = "50103";
  static constexpr const char* MineExcept = "50104";
  static constexpr const char* MineDisconn = "50105";
  static constexpr const char* MineConn = "50106";
};

enum class DisType : int32_t { Exception = 0, Disconnect = 1 };

enum class SocketStatus : int32_t { Null = 0, Connecting = 1, Connected = 2, Logon = 3, Logout = 4 };

}  // namespace LuaFramework
