// The game manager's first stage: the build's configuration from the package,
// the check file of the check server, and the engine settings.

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "game/framework/AppConst.h"
#include "game/framework/BuildSettings.h"
#include "game/sdk/MySDK.h"
#include "game/update/GameManager.h"
#include "game/update/UpdateStages.h"

#include <fmt/format.h>

#include <cctype>

namespace LuaFramework {

using engine::Log;
using engine::WebRequest;
using namespace update_stages;
namespace fs = engine::fs;

namespace {

// Limits in seconds, shared by the whole process. The setters below store the number unchanged.
int g_stallSeconds = 30;
int g_connectSeconds = 10;

}  // namespace

void GameManager::SetStallTimeout(int seconds) { g_stallSeconds = seconds; }
int GameManager::StallTimeout() { return g_stallSeconds; }
void GameManager::SetConnectTimeout(int seconds) { g_connectSeconds = seconds; }
int GameManager::ConnectTimeout() { return g_connectSeconds; }

// Runs in a fixed order: package configuration, check file, this channel's section, this build's
// line, then Init. Each failure after the first step calls Fail and returns, so Init runs only
// once a line has been applied. LoadDefaultConfig hands back no result, so a problem there does
// not by itself end this routine.
engine::Routine GameManager::VerifyAppVersion() {
  co_await LoadDefaultConfig();
  std::string url = AppConst::CheckUrl() + "check.now?v=" + std::to_string(CacheBuster());
  Log::Info("web check url:" + url);
  auto request = GetList(url);
  co_await request->Send();
  if (Failed(*request)) {
    Log::Error("服务器检查失败,请重试");
    Fail("服务器检查失败:" + request->error());
    co_return;
  }
  co_await engine::EndOfFrame();
  std::string channel(NodeSymbolName(MySDK::Node));
  std::optional<std::string> chunk = ExtractContentChunk(request->text());
  // The request can go now because the chunk is a copy of its text, not a view into it.
  request.reset();
  // Without a line for this build nothing is configured: say so instead of
  // leaving the loading view waiting for a next step that never comes.
  if (!chunk) {
    Log::Error("check.now has no section [" + channel + "]");
    Fail("服务器检查失败:检查文件缺少渠道" + channel + "的配置");
    co_return;
  }
  if (!ParseChunkLine(*chunk)) {
    Log::Error("check.now section [" + channel + "] has no line for " + engine::Application::identifier());
    Fail("服务器检查失败:渠道" + channel + "没有可用的配置");
    co_return;
  }
  Init();
}

engine::Routine GameManager::LoadDefaultConfig() {
  std::string path = AppConst::AppContentUrl() + "Config.txt";
  auto request = GetList(path);
  co_await request->Send();
  std::optional<std::string> text;
  if (Failed(*request)) {
    Log::Error("下载Config.txt 错误: " + path);
    Fail("读取本地Config失败:" + request->error());
  } else {
    text = request->text();
  }
  // A failed request and an empty file both end here; text has no value in the first case.
  if (!text || text->empty()) {
    Log::Error("config.txt配置错误:" + text.value_or(""));
    co_return;
  }
  std::vector<std::string_view> parts = UpdateFiles::Split(*text, '|');
  // Exactly three parts are needed and only the last is used: "a|b|1.2" sets the version to "1.2".
  // With another count PubVer keeps its earlier value.
  if (parts.size() == 3) {
    Log::Info("Config text:" + *text);
    AppConst::PubVer() = std::string(parts[2]);
  } else {
    Log::Error("config.txt配置错误:" + *text);
  }
}

// Steps from header to header and returns the body of the first one whose name equals the channel
// exactly. In "[a]\nx\n[b]\ny" with channel b, the first round ends at "[b]" and the second
// returns "y". Since a section ends at the next "[", its lines cannot contain that character.
std::optional<std::string> GameManager::ExtractContentChunk(std::string_view text) {
  std::string_view channel = NodeSymbolName(MySDK::Node);
  size_t p = 0;
  while (p < text.size()) {
    size_t open = text.find('[', p);
    size_t close = open == std::string_view::npos ? open : text.find(']', open + 1);
    // No further header: no section can follow.
    if (close == std::string_view::npos) break;
    std::string_view name = text.substr(open + 1, close - open - 1);
    size_t start = close + 1;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    size_t end = text.find('[', start);
    if (end == std::string_view::npos) end = text.size();
    if (name == channel) return std::string(text.substr(start, end - start));
    p = end;
  }
  return std::nullopt;
}

// A line for this exact identifier wins wherever it stands; a "default" line is only remembered
// and used after all lines have been read. If there are several defaults, the last one counts.
bool GameManager::ParseChunkLine(std::string_view chunk) {
  const std::string& identifier = engine::Application::identifier();
  std::optional<std::vector<std::string_view>> fallback;
  for (std::string_view line : UpdateFiles::Split(chunk, '\n')) {
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string_view> fields = UpdateFiles::Split(line, ',');
    // AssignLineArgs reads fields 0 to 4 without a check, so shorter lines must not get past this
    // point.
    if (fields.size() < 5) continue;
    std::string selector = fs::Trim(fields[0]);
    if (selector == identifier) {
      AssignLineArgs(fields);
      return true;
    }
    if (selector == "default") fallback = std::move(fields);
  }
  if (!fallback) return false;
  AssignLineArgs(*fallback);
  return true;
}

void GameManager::AssignLineArgs(const std::vector<std::string_view>& fields) {
  // The flags here and at the end are only ever switched on; a line without "1" leaves Abp as it
  // was.
  if (fs::Trim(fields[2]) == "1") AppConst::Abp() = true;
  AppConst::CenterUrl() = fs::Trim(fields[3]);
  AppConst::DeclareUrl() = fs::Trim(fields[4]);
  // The sixth field acts as a switch: its text is not used, only whether there is any. The address
  // itself comes from the build settings.
  if (fields.size() >= 6 && !fields[5].empty()) AppConst::WebUrl() = BuildSettings::Get(BuildSettings::kContentUrl);
  Log::Info(fmt::format("包名：{0} 版本：{1} abp:{2} centerUrl:{3} 公告地址:{4} 更新地址:{5}", fields[0], fields[1],
                        BoolText(AppConst::Abp()), AppConst::CenterUrl(), AppConst::DeclareUrl(),
                        AppConst::WebUrl().value_or("")));
  // The second field is compared as it stands, without trimming. A match makes CanUpdate return
  // false.
  if (engine::Application::version() == fields[1]) AppConst::AppStoreCheck() = true;
}

// Applies the engine settings, then starts the next stage.
void GameManager::Init() {
  engine::Screen::set_sleepTimeout(engine::Screen::NeverSleep);
  engine::Application::set_targetFrameRate(AppConst::GameFrameRate);
  engine::Input::set_multiTouchEnabled(false);
  Log::SetEnabled(AppConst::logFlag());
  CheckExtractResource();
}

// Depends on what AssignLineArgs has set, so the answer is settled only once the check file has
// been applied.
bool GameManager::CanUpdate() { return !AppConst::AppStoreCheck() && AppConst::needUpdate(); }

}  // namespace LuaFramework
