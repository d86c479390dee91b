#include "game/update/GameManager.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/script/ScriptError.h"
#include "engine/web/WebRequest.h"
#include "game/data/AppDataUtil.h"
#include "game/data/ZipUtility.h"
#include "game/framework/AppConst.h"
#include "game/framework/AppFacade.h"
#include "game/framework/BuildSettings.h"
#include "game/framework/NotiConst.h"
#include "game/net/NetworkManager.h"
#include "game/resources/ResourceManager.h"
#include "game/scripting/LuaManager.h"
#include "game/scripting/Util.h"
#include "game/sdk/MySDK.h"
#include "game/update/AndroidUnzipCallback.h"
#include "game/update/FileDownload.h"

#include <fmt/format.h>

#include <filesystem>
#include <limits>
#include <random>

namespace LuaFramework {

using engine::Log;
using engine::WebRequest;
namespace fs = engine::fs;

namespace {

constexpr const char* kDefaultFile = "";
constexpr const char* kPubVersion = "PubVersion";
constexpr const char* kResVersion = "ResVersion";
constexpr const char* kExtracting = "游戏资源加速中(不消耗流量)...";

const char* BoolText(bool b) { return b ? "True" : "False"; }

bool Failed(const WebRequest& request) { return request.isNetworkError() || request.isHttpError(); }

// A few MiB of text is far beyond any real check file, configuration or list.
constexpr uint64_t kListLimit = 8u << 20;
int g_stallSeconds = 30;

// A GET of a check file, configuration or list: bounded, and given up when it
// makes no progress.
std::unique_ptr<WebRequest> GetList(std::string url) {
  auto request = WebRequest::Get(std::move(url));
  request->set_maxBodyBytes(kListLimit);
  request->set_stallTimeout(g_stallSeconds);
  return request;
}

std::string ListName() { return AppConst::SubPath() + "_files.txt"; }

}  // namespace

GameManager::~GameManager() {
  // The unzip cannot be interrupted; it touches only its archive, the data
  // directory and its callback, which must outlive it.
  if (_unzipTask.valid()) _unzipTask.wait();
}

void GameManager::Awake() { StartRoutine(VerifyAppVersion(), "VerifyAppVersion"); }

void GameManager::Report(const char* name, std::string body) {
  // A restart shuts the facade down before this object is destroyed.
  if (AppFacade::HasInstance()) AppFacade::Instance().SendMessageCommand(name, std::move(body));
}

void GameManager::Fail(std::string message) {
  Report(NotiConst::UPDATE_MESSAGE, std::move(message));
  Report(NotiConst::UPDATE_EXTRACT, "Error");
}

int GameManager::CacheBuster() {
  static std::mt19937 rng{std::random_device{}()};
  return std::uniform_int_distribution<int>(1, 65534)(rng);
}

// ---- Version check and server configuration.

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
  if (!text || text->empty()) {
    Log::Error("config.txt配置错误:" + text.value_or(""));
    co_return;
  }
  std::vector<std::string_view> parts = UpdateFiles::Split(*text, '|');
  if (parts.size() == 3) {
    Log::Info("Config text:" + *text);
    AppConst::PubVer() = std::string(parts[2]);
  } else {
    Log::Error("config.txt配置错误:" + *text);
  }
}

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

bool GameManager::ParseChunkLine(std::string_view chunk) {
  const std::string& identifier = engine::Application::identifier();
  std::optional<std::vector<std::string_view>> fallback;
  for (std::string_view line : UpdateFiles::Split(chunk, '\n')) {
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string_view> fields = UpdateFiles::Split(line, ',');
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
  if (fs::Trim(fields[2]) == "1") AppConst::Abp() = true;
  AppConst::CenterUrl() = fs::Trim(fields[3]);
  AppConst::DeclareUrl() = fs::Trim(fields[4]);
  if (fields.size() >= 6 && !fields[5].empty()) AppConst::WebUrl() = BuildSettings::Get(BuildSettings::kContentUrl);
  Log::Info(fmt::format("包名：{0} 版本：{1} abp:{2} centerUrl:{3} 公告地址:{4} 更新地址:{5}", fields[0], fields[1],
                        BoolText(AppConst::Abp()), AppConst::CenterUrl(), AppConst::DeclareUrl(),
                        AppConst::WebUrl().value_or("")));
  if (engine::Application::version() == fields[1]) AppConst::AppStoreCheck() = true;
}

void GameManager::Init() {
  engine::Screen::set_sleepTimeout(engine::Screen::NeverSleep);
  engine::Application::set_targetFrameRate(AppConst::GameFrameRate);
  engine::Input::set_multiTouchEnabled(false);
  Log::SetEnabled(AppConst::logFlag());
  CheckExtractResource();
}

void GameManager::SetStallTimeout(int seconds) { g_stallSeconds = seconds; }
int GameManager::StallTimeout() { return g_stallSeconds; }

bool GameManager::CanUpdate() { return !AppConst::AppStoreCheck() && AppConst::needUpdate(); }

// ---- Package resource extraction.

void GameManager::CheckExtractResource() {
  const std::string& data = AppConst::AppDataPath();
  // The iOS copy leaves every bundle in the package, the platform's manifest
  // bundle among them, so only what it copies can show it finished.
  bool ios = engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer;
  bool complete = fs::IsDirectory(data) && fs::IsDirectory(data + UpdateFiles::ScriptDir()) &&
                  (ios || fs::Exists(data + AppConst::SubPath())) && fs::Exists(data + ListName());
  bool force = !complete;
  if (ios)
    StartRoutine(ExtractResourceIOS(force), "ExtractResourceIOS");
  else
    StartRoutine(ExtractResourceGeneral(force), "ExtractResourceGeneral");
}

std::string GameManager::ExpansionArchivePath(const std::string& dataDir, const std::string& identifier,
                                              int versionCode) {
  auto at = static_cast<std::ptrdiff_t>(dataDir.size()) - static_cast<std::ptrdiff_t>(identifier.size()) - 12;
  size_t cut = at < 0 ? std::string::npos : dataDir.rfind('/', static_cast<size_t>(at));
  std::string android = cut == std::string::npos ? std::string() : dataDir.substr(0, cut);
  return fmt::format("{}/obb/{}/main.{}.{}.obb", android, identifier, versionCode, identifier);
}

namespace {

// Header field 1 must be an integer; the resource version is field 2, trimmed.
std::optional<std::string> ListVersion(const std::vector<std::string_view>& lines) {
  if (lines.empty()) return std::nullopt;
  std::vector<std::string_view> header = UpdateFiles::Split(lines[0], '|');
  if (header.size() < 2 || !UpdateFiles::ParseInt64(fs::Trim(header[0]))) return std::nullopt;
  return fs::Trim(header[1]);
}

// The names of the lines after the header; nothing when one of them may not be
// written below root.
std::optional<std::vector<std::string>> ListNames(const std::vector<std::string_view>& lines, const std::string& root) {
  std::vector<std::string> names;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view name = UpdateFiles::Split(lines[i], '|')[0];
    if (!UpdateFiles::IsSafeName(name, root)) {
      Log::Error("error line:" + std::string(lines[i]));
      return std::nullopt;
    }
    names.emplace_back(name);
  }
  return names;
}

void Retarget(engine::nrbf::OrderedDictionary<std::string, bool>& downloads, const std::string& name, bool dotted) {
  if (UpdateFiles::IsRetargeted(name, dotted) && !downloads.Contains(name)) downloads.Set(name, true);
}

}  // namespace

bool GameManager::MustExtract(bool force, std::string* pubVer) {
  std::string stored = AppDataUtil::GetString(kDefaultFile, kPubVersion);
  *pubVer = fs::Trim(AppConst::PubVer());
  Log::Info(fmt::format("发布版本:{0}, 记录的版本:{1}, force:{2}", *pubVer, stored, BoolText(force)));
  return stored != *pubVer || force;
}

void GameManager::EmptyDataDirectory(const std::string& resPath, const std::string& dataPath) {
  Log::Info(fmt::format("从{0}加速到{1}", resPath, dataPath));
  // The data store's folder holds the player's saved data: it stays. Only the
  // records of this pipeline in it start afresh, as the copy replaces what
  // they describe, so a copy that stops half way is made again next time.
  std::string store = AppDataUtil::RootPath();
  std::string keep;
  if (fs::StartsWith(store, dataPath)) keep = UpdateFiles::Split(store.substr(dataPath.size()), '/')[0];
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dataPath, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    if (keep.empty() || it->path().filename() != keep) fs::RemoveAll(it->path().string());
  }
  fs::CreateDirectories(dataPath);
  AppDataUtil::DeleteFile(AppConst::RetargetFile);
  AppDataUtil::DeleteData(kDefaultFile, kPubVersion);
  AppDataUtil::DeleteData(kDefaultFile, kResVersion);
  // A default file that cannot be read would otherwise force a copy at every
  // start: it goes, as the whole directory once did.
  if (!AppDataUtil::IsLoaded(kDefaultFile)) AppDataUtil::DeleteFile(AppDataUtil::kDefaultFile);
  AppDataUtil::SaveData(kDefaultFile, false);
}

engine::Routine GameManager::ExtractResourceGeneral(bool force) {
  std::string pubVer;
  std::string resVer = "0";
  if (!MustExtract(force, &pubVer)) {
    co_await OnUpdateResource();
    co_return;
  }
  const std::string resPath = AppConst::AppContentUrl();
  const std::string dataPath = AppConst::AppDataPath();
  EmptyDataDirectory(resPath, dataPath);

  std::string archive;
  if (engine::Application::platform() == engine::RuntimePlatform::Android) {
    const auto& device = engine::Engine::Current().device().settings();
    std::string candidate =
        ExpansionArchivePath(engine::Application::persistentDataPath(), device.identifier, device.versionCode);
    if (fs::Exists(candidate)) archive = candidate;
  }

  if (!archive.empty()) {
    Log::Info("use obb:" + archive);
    _unzip = std::make_unique<AndroidUnzipCallback>(archive);
    AndroidUnzipCallback* progress = _unzip.get();
    _unzipTask = std::async(std::launch::async, [archive, dataPath, progress] {
      try {
        ZipUtility::Unzip(archive, dataPath, "", progress);
      } catch (const std::exception&) {
        progress->Error = true;
      }
      // An unzip that ended without finishing failed.
      if (!progress->IsCompleted) progress->Error = true;
    });
    Report(NotiConst::UPDATE_MESSAGE, kExtracting);
    for (bool first = true;; first = false) {
      if (!first) {
        if (progress->Error) {
          Fail("资源加速失败,请重试!");
          Log::Error("解压发生错误");
          co_return;
        }
        float percent = progress->Percent() * 100.0f;
        Report(NotiConst::UPDATE_EXTRACT, UpdateFiles::Percent(percent));
      }
      if (progress->IsCompleted) break;
      co_await engine::NextFrame();
    }
    _unzipTask.wait();
    // An entry may have failed after the last poll.
    if (progress->Error) {
      Fail("资源加速失败,请重试!");
      Log::Error("解压发生错误");
      co_return;
    }
    fs::RemoveAll(dataPath + "/" + UpdateFiles::OtherScriptDir());
    std::string list = fs::ReadFile(dataPath + ListName()).value_or("");
    std::vector<std::string_view> lines = UpdateFiles::ReadLines(list);
    std::optional<std::string> version = ListVersion(lines);
    std::optional<std::vector<std::string>> names = ListNames(lines, dataPath);
    if (!version || !names) {
      Fail("资源加速错误");
      co_return;
    }
    resVer = *version;
    auto downloads = AppDataUtil::GetDic<std::string, bool>(AppConst::RetargetFile, AppConst::RetargetKey);
    for (const std::string& name : *names) Retarget(downloads, name, true);
    AppDataUtil::SetDic(AppConst::RetargetFile, AppConst::RetargetKey, downloads);
    AppDataUtil::SaveData(AppConst::RetargetFile, false);
    co_await engine::NextFrame();
  } else {
    std::string infile = resPath + ListName();
    std::string outfile = dataPath + ListName();
    fs::RemoveAll(outfile);
    auto request = WebRequest::Get(infile);
    co_await request->Send();
    if (Failed(*request))
      Log::Error(request->error());
    else
      UpdateFiles::WriteReplacing(outfile, request->bytes());
    request.reset();
    co_await engine::NextFrame();

    std::string list = fs::ReadFile(outfile).value_or("");
    std::vector<std::string_view> lines;
    const std::string other = UpdateFiles::OtherScriptDir();
    for (std::string_view line : UpdateFiles::ReadLines(list))
      if (!fs::StartsWith(line, other)) lines.push_back(line);
    std::optional<std::string> version = ListVersion(lines);
    // Every name is checked before anything is copied.
    std::optional<std::vector<std::string>> names = ListNames(lines, dataPath);
    if (!version || !names) {
      Fail("资源加速错误");
      co_return;
    }
    resVer = *version;
    auto downloads = AppDataUtil::GetDic<std::string, bool>(AppConst::RetargetFile, AppConst::RetargetKey);
    Report(NotiConst::UPDATE_MESSAGE, kExtracting);
    const size_t count = lines.size();
    for (size_t i = 1; i < count; ++i) {
      const std::string& name = (*names)[i - 1];
      std::string source = resPath + name;
      std::string target = dataPath + name;
      fs::CreateDirectories(fs::DirectoryOf(target));
      auto file = WebRequest::Get(source);
      co_await file->Send();
      std::string error;
      if (Failed(*file) || !UpdateFiles::WriteReplacing(target, file->bytes(), &error)) {
        Fail("资源加速失败,请重试!");
        Log::Error("infile:" + source + (error.empty() ? "" : " " + error));
        co_return;
      }
      Retarget(downloads, name, true);
      float percent = static_cast<float>(i) * 100.0f / static_cast<float>(count);
      Report(NotiConst::UPDATE_EXTRACT, UpdateFiles::Percent(percent));
      if (i % 10 == 0) co_await engine::NextFrame();
    }
    AppDataUtil::SetDic(AppConst::RetargetFile, AppConst::RetargetKey, downloads);
    AppDataUtil::SaveData(AppConst::RetargetFile, false);
    co_await engine::NextFrame();
  }
  AppDataUtil::SetString(kDefaultFile, kResVersion, resVer);
  AppDataUtil::SetString(kDefaultFile, kPubVersion, pubVer);
  AppDataUtil::SaveData(kDefaultFile, false);
  co_await OnUpdateResource();
}

engine::Routine GameManager::ExtractResourceIOS(bool force) {
  std::string pubVer;
  if (!MustExtract(force, &pubVer)) {
    co_await OnUpdateResource();
    co_return;
  }
  const std::string dataPath = AppConst::AppDataPath();
  const std::string resPath = AppConst::AppContentPath();
  EmptyDataDirectory(resPath, dataPath);

  std::string outfile = dataPath + ListName();
  if (auto bytes = fs::ReadFile(resPath + ListName())) UpdateFiles::WriteReplacing(outfile, *bytes);
  co_await engine::NextFrame();

  std::string list = fs::ReadFile(outfile).value_or("");
  std::vector<std::string_view> lines = UpdateFiles::ReadLines(list);
  std::optional<std::string> version = ListVersion(lines);
  std::optional<std::vector<std::string>> names = ListNames(lines, dataPath);
  if (!version || !names) {
    Fail("更新下载错误");
    co_return;
  }
  Report(NotiConst::UPDATE_MESSAGE, kExtracting);
  const size_t count = lines.size();
  for (size_t i = 1; i < count; ++i) {
    const std::string& name = (*names)[i - 1];
    // Bundles stay in the package on iOS; only scripts and data are copied.
    if (UpdateFiles::IsRetargeted(name, true)) continue;
    std::string target = dataPath + name;
    fs::CreateDirectories(fs::DirectoryOf(target));
    std::optional<std::string> bytes = fs::ReadFile(resPath + name);
    if (!bytes || !UpdateFiles::WriteReplacing(target, *bytes)) {
      // A copy that fails leaves the list's file missing; the data directory
      // is then incomplete for the scripts, so stop like a failed fetch.
      Fail("更新下载错误");
      Log::Error("infile:" + resPath + name);
      co_return;
    }
    float percent = static_cast<float>(i) * 100.0f / static_cast<float>(count);
    Report(NotiConst::UPDATE_EXTRACT, UpdateFiles::Percent(percent));
    if (i % 10 == 0) co_await engine::NextFrame();
  }
  co_await engine::NextFrame();
  AppDataUtil::SetString(kDefaultFile, kResVersion, *version);
  AppDataUtil::SetString(kDefaultFile, kPubVersion, pubVer);
  AppDataUtil::SaveData(kDefaultFile, false);
  co_await OnUpdateResource();
}

// ---- Remote resource update.

std::vector<DownloadFile> GameManager::FilterFiles(const FileTable& oldFiles, const FileTable& newFiles,
                                                   int64_t& size) {
  size = 0;
  std::vector<DownloadFile> result;
  for (const DownloadFile& file : newFiles.entries()) {
    const DownloadFile* old = oldFiles.Find(file.Name);
    if (old && *old == file) continue;
    result.push_back(file);
    // Parsed lists sum within 64 bits; any other stops at the largest total.
    if (__builtin_add_overflow(size, file.Size, &size)) size = std::numeric_limits<int64_t>::max();
  }
  return result;
}

engine::Routine GameManager::OnUpdateResource() {
  if (!CanUpdate()) {
    Log::Info(std::string("此次启动禁止更新：debugMode:") + BoolText(AppConst::DebugMode) + " appstorecheck:" +
              BoolText(AppConst::AppStoreCheck()) + " needupdate:" + BoolText(AppConst::needUpdate()));
    OnResourceInited();
    co_return;
  }
  const std::optional<std::string>& webUrl = AppConst::WebUrl();
  if (!webUrl || webUrl->empty()) {
    Log::Info("[+] WebURL 未配置，跳过更新");
    OnResourceInited();
    co_return;
  }
  const std::string base = *webUrl;
  std::string url = base + ListName() + "?v=" + std::to_string(CacheBuster());
  Log::Info("[+] Android(iOS)_files:" + url);
  Report(NotiConst::UPDATE_EXTRACT, "0");
  Report(NotiConst::UPDATE_MESSAGE, "检查版本...");
  auto request = GetList(url);
  co_await request->Send();
  if (Failed(*request)) {
    Log::Error("更新files.txt失败");
    Fail("更新下载错误:" + request->error());
    co_return;
  }
  Report(NotiConst::UPDATE_EXTRACT, "100");
  co_await engine::NextFrame();
  const std::string manifest = request->text();
  request.reset();

  std::vector<std::string_view> lines = UpdateFiles::Split(manifest, '\n');
  std::vector<std::string_view> header = UpdateFiles::Split(lines[0], '|');
  if (header.size() < 3) {
    Fail("清单格式解析错误");
    co_return;
  }
  std::optional<int64_t> serverVersion = UpdateFiles::ParseInt64(fs::Trim(header[1]));
  if (!serverVersion) {
    Fail("清单版本解析错误");
    co_return;
  }
  int64_t local = UpdateFiles::ParseInt64(fs::Trim(AppDataUtil::GetString(kDefaultFile, kResVersion))).value_or(0);
  Log::Info(fmt::format("CDN版本:{} 本地版本:{}", *serverVersion, local));
  if (*serverVersion <= local) {
    Log::Info("本地版本比较高，不需要更新，直接进入游戏。");
    OnResourceInited();
    co_return;
  }

  const std::string dataPath = AppConst::AppDataPath();
  const std::string listPath = dataPath + ListName();
  const std::string other = UpdateFiles::OtherScriptDir();
  std::string badLine;
  std::optional<FileTable> newFiles = UpdateFiles::ParseEntries(manifest, other, dataPath, &badLine);
  if (!newFiles) {
    Fail("远程资源解析错误");
    Log::Error("error line:" + badLine);
    co_return;
  }
  std::string localList = fs::ReadFile(listPath).value_or("");
  std::optional<FileTable> oldFiles = UpdateFiles::ParseEntries(localList, other, dataPath, &badLine);
  if (!oldFiles) {
    Fail("本地资源解析错误");
    Log::Error("error line:" + badLine);
    co_return;
  }

  int64_t total = 0;
  std::vector<DownloadFile> downloads = FilterFiles(*oldFiles, *newFiles, total);
  Report(NotiConst::UPDATE_EXTRACT, "0");
  Report(NotiConst::UPDATE_MESSAGE, fmt::format("本次更新大小({0}), 请稍后...", Util::NumberString(total)));
  int64_t downloaded = 0;
  _total = total;
  _downloaded = 0;
  auto retarget = AppDataUtil::GetDic<std::string, bool>(AppConst::RetargetFile, AppConst::RetargetKey);
  std::string prefix = base;
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  prefix += "/v" + std::to_string(*serverVersion) + "/";

  for (const DownloadFile& file : downloads) {
    std::string fileUrl = prefix + WebRequest::EscapePath(file.Name) + "@" + file.Md5;
    std::string localPath = dataPath + file.Name;
    std::string directory = fs::DirectoryOf(file.Name);
    if (!directory.empty()) fs::CreateDirectories(dataPath + directory);
    // The file replaces the old one only once its bytes are verified, so a
    // failed download leaves the old file and nothing half written.
    FileDownload download(fileUrl, localPath, file.Md5, file.Size);
    _current = &download;
    co_await download.Send();
    _current = nullptr;
    if (Failed(download)) {
      Log::Error("更新filename失败:" + file.Name + "|downloadUrl:" + fileUrl);
      Fail("更新下载错误:" + download.error());
      co_return;
    }
    Retarget(retarget, file.Name, false);
    downloaded += file.Size;
    _downloaded = downloaded;
    double percent = total > 0 ? static_cast<double>(downloaded) * 100.0 / static_cast<double>(total) : 100.0;
    Report(NotiConst::UPDATE_EXTRACT, UpdateFiles::Percent(percent));
    co_await engine::NextFrame();
    Log::Info("更新文件:" + localPath);
  }

  _total = _downloaded = 0;
  AppDataUtil::SetDic(AppConst::RetargetFile, AppConst::RetargetKey, retarget);
  Report(NotiConst::UPDATE_EXTRACT, "Over");
  co_await engine::EndOfFrame();
  if (!downloads.empty()) {
    std::string error;
    if (!UpdateFiles::WriteReplacing(listPath, manifest, &error)) {
      Log::Error(error);
      Fail("更新下载错误:" + error);
      co_return;
    }
  }
  AppDataUtil::SetString(kDefaultFile, kResVersion, std::to_string(*serverVersion));
  AppDataUtil::SaveData(kDefaultFile, false);
  AppDataUtil::SaveData(AppConst::RetargetFile, false);
  OnResourceInited();
}

int64_t GameManager::BytesDownloaded() const {
  return _downloaded + (_current ? static_cast<int64_t>(_current->downloadedBytes()) : 0);
}

void GameManager::OnResourceInited() {
  if (ResourceManager* resources = ResManager()) resources->Initialize();
  OnInitialize();
}

void GameManager::CallScript(std::string_view path) {
  LuaManager* lua = GetLuaManager();
  engine::script::ScriptVM* vm = lua ? lua->GetLuaState() : nullptr;
  if (!vm || !vm->GetFunction(path, false)) return;
  lua->CallFunction(path, {});
}

void GameManager::OnInitialize() {
  LuaManager* lua = GetLuaManager();
  if (!lua) return;
  lua->InitStart();
  lua->CallFunction("Game.OnInitOK", {});
  // The network scripts start with the network manager.
  if (NetManager()) CallScript("Network.Start");
}

void GameManager::OnDestroy() {
  try {
    if (NetManager()) CallScript("Network.Unload");
    if (LuaManager* lua = GetLuaManager()) {
      if (lua->GetLuaState()) lua->CallFunction("Game.OnDestroy", {});
      lua->Close();
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("GameManager.OnDestroy failed: ") + e.what());
  }
  Log::Info("~GameManager was destroyed");
}

}  // namespace LuaFramework
