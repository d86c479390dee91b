/*
 * Keeps a fixed set of named string settings in one table, seeded from compile-time macros, and
 * maps channel values to their names. Get, Set and Names share that table, which is built on the
 * first call to reach it. Nothing here locks it, so replacements belong before other threads start
 * reading.
 */
#include "game/framework/BuildSettings.h"

#include <map>

#ifndef CLIENT_CHECK_HOST
#define CLIENT_CHECK_HOST "127.0.0.1:8417"
#endif
#ifndef CLIENT_CONTENT_URL
#define CLIENT_CONTENT_URL "http://127.0.0.1:8418/"
#endif
#ifndef CLIENT_DOWNLOAD_CONCURRENCY
#define CLIENT_DOWNLOAD_CONCURRENCY "1"
#endif
#ifndef CLIENT_GAME_HOST
#define CLIENT_GAME_HOST "127.0.0.1:8419"
#endif
#ifndef CLIENT_GAME_SCHEME
#define CLIENT_GAME_SCHEME "ws"
#endif

std::string_view NodeSymbolName(NodeSymbol node) {
  static constexpr std::string_view kNames[] = {"None",  "Official", "Market",  "Partner",  "Union", "Promo",
                                                "Trial", "Beta",     "Preview", "Overseas", "Web"};
  // A negative value turns into a huge index, so this one bound test rejects both -1 and 11 and
  // gives an empty view.
  auto index = static_cast<size_t>(node);
  return index < std::size(kNames) ? kNames[index] : std::string_view{};
}

namespace LuaFramework {
namespace {
std::map<std::string, std::string>& Values() {
  static std::map<std::string, std::string> values = {
      {BuildSettings::kCheckHost, CLIENT_CHECK_HOST},
      {BuildSettings::kContentUrl, CLIENT_CONTENT_URL},
      {BuildSettings::kGameHost, CLIENT_GAME_HOST},
      {BuildSettings::kMineHost, CLIENT_MINE_HOST},
      {BuildSettings::kGameScheme, CLIENT_GAME_SCHEME},
      {BuildSettings::kDownloadConcurrency, CLIENT_DOWNLOAD_CONCURRENCY},
  };
  return values;
}
}  // namespace

// The reference points into the table, so a later Set of the same name changes the text seen
// through it.
const std::string& BuildSettings::Get(const std::string& name) {
  static const std::string empty;
  auto& values = Values();
  auto it = values.find(name);
  return it == values.end() ? empty : it->second;
}

bool BuildSettings::Set(const std::string& name, const std::string& value) {
  auto& values = Values();
  auto it = values.find(name);
  // Unknown names are refused rather than inserted, which keeps the key set fixed.
  if (it == values.end()) return false;
  it->second = value;
  return true;
}

std::vector<std::string> BuildSettings::Names() {
  std::vector<std::string> names;
  for (const auto& [name, value] : Values()) names.push_back(name);
  return names;
}

}  // namespace LuaFramework
