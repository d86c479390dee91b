#pragma once
// Settings fixed when the application is built: the server addresses. Each has a
// compiled-in default (CMake cache variables); the development host may replace
// one at launch (--set NAME=VALUE) before anything reads it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The build's publishing choices, fixed when the application is built and read
// by scripts through MySDK. The member names are part of the build: the name of
// this build's NodeSymbol is the section the check file must carry.
enum class PublishSymbol : int32_t { Release = 0, Song = 1 };
enum class BTSymbol : int32_t { BT_1 = 0, BT_2 = 1, BT_3 = 2 };
enum class AreaSymbol : int32_t { Inland = 0, Outland = 1 };
enum class CashSymbol : int32_t { Rmb = 0, Dollar = 1 };
// Publishing channels. None: no known channel SDK. Official: the studio's own
// channel (this build). The rest are the partner channels a build may be made
// for; only their names matter here (a check file section per channel).
enum class NodeSymbol : int32_t {
  None = 0,
  Official = 1,
  Market = 2,
  Partner = 3,
  Union = 4,
  Promo = 5,
  Trial = 6,
  Beta = 7,
  Preview = 8,
  Overseas = 9,
  Web = 10,
};
// Channel SDK adapters. Default: none bound. Quick: the aggregating login SDK
// adapter; Union and Lite: the two further channel SDKs a build may bind.
enum class SDKSymbol : int32_t { Default = 0, Quick = 1, Union = 2, Lite = 3 };

// The member names, as scripts and the check file see them ("" for a value
// outside the enumeration).
std::string_view NodeSymbolName(NodeSymbol node);

namespace LuaFramework {

class BuildSettings {
 public:
  // "CheckHost": host[:port] of the check server.
  static constexpr const char* kCheckHost = "CheckHost";
  // "ContentUrl": the content server address built into the client, used only when the check
  // file's line switches it on; the address a start then uses is AppConst::WebUrl.
  static constexpr const char* kContentUrl = "ContentUrl";
  // "GameHost": host[:port] of the game server.
  static constexpr const char* kGameHost = "GameHost";
  // "MineHost": host:port of the mine server.
  static constexpr const char* kMineHost = "MineHost";
  // "GameScheme": "ws", or "wss" to run the game connection (and the session
  // cookie it presents) over TLS.
  static constexpr const char* kGameScheme = "GameScheme";

  // "DownloadConcurrency": downloads of the remote update in flight at once
  // (default 1: one after another).
  static constexpr const char* kDownloadConcurrency = "DownloadConcurrency";

  static const std::string& Get(const std::string& name);
  // False when no build setting has that name.
  static bool Set(const std::string& name, const std::string& value);
  static std::vector<std::string> Names();
};

}  // namespace LuaFramework
