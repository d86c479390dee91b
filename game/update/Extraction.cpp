// The game manager's second stage: the package's resources copied into the
// data directory when the published version changed (or the copy is missing),
// from the expansion archive when there is one.

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/PendingWork.h"
#include "game/data/AppDataUtil.h"
#include "game/data/ZipUtility.h"
#include "game/framework/AppConst.h"
#include "game/framework/NotiConst.h"
#include "game/update/GameManager.h"
#include "game/update/UpdateStages.h"
#include "game/update/UpdateStaging.h"

#include <fmt/format.h>

#include <filesystem>

namespace LuaFramework {

using engine::Log;
using engine::WebRequest;
using namespace update_stages;
namespace fs = engine::fs;

void GameManager::CheckExtractResource() {
  const std::string& data = AppConst::AppDataPath();
  // An update killed while it moved its files finishes first.
  UpdateStaging(data).Recover();
  // The iOS copy leaves every bundle in the package, the platform's manifest
  // bundle among them, so only what it copies can show it finished.
  bool ios = engine::Application::platform() == engine::RuntimePlatform::Ios;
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

constexpr const char* kExtracting = "游戏资源加速中(不消耗流量)...";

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

void RetargetAll(const std::vector<std::string>& names) {
  auto downloads = AppDataUtil::GetDic<std::string, bool>(AppConst::RetargetFile, AppConst::RetargetKey);
  for (const std::string& name : names) Retarget(downloads, name, true);
  AppDataUtil::SetDic(AppConst::RetargetFile, AppConst::RetargetKey, downloads);
  AppDataUtil::SaveData(AppConst::RetargetFile, false);
}

}  // namespace

std::optional<GameManager::PackageList> GameManager::ReadPackageList(const std::string& path, bool skipOtherScripts,
                                                                     const char* failure) {
  std::string list = fs::ReadFile(path).value_or("");
  std::vector<std::string_view> lines;
  const std::string other = UpdateFiles::OtherScriptDir();
  for (std::string_view line : UpdateFiles::ReadLines(list))
    if (!skipOtherScripts || !fs::StartsWith(line, other)) lines.push_back(line);
  std::optional<std::string> version = ListVersion(lines);
  // Every name is checked before anything is copied.
  std::optional<std::vector<std::string>> names = ListNames(lines, AppConst::AppDataPath());
  if (!version || !names) {
    Fail(failure);
    return std::nullopt;
  }
  return PackageList{std::move(*version), std::move(*names)};
}

engine::Routine GameManager::CopyListed(const PackageList& list, CopySource source, bool* ok) {
  *ok = false;
  const bool folder = source == CopySource::Folder;
  const std::string resPath = folder ? AppConst::AppContentPath() : AppConst::AppContentUrl();
  const std::string dataPath = AppConst::AppDataPath();
  // The copy's records are written after its last file and a stop makes it
  // start over, so its files need no flush to the disk one by one.
  constexpr auto kCopied = engine::fs::Durability::Unsynced;
  Report(NotiConst::UPDATE_MESSAGE, kExtracting);
  // Progress counts the header line, as the list's line count does.
  const size_t count = list.names.size() + 1;
  for (size_t i = 1; i < count; ++i) {
    const std::string& name = list.names[i - 1];
    // Bundles stay in the package folder; only scripts and data are copied.
    if (folder && UpdateFiles::IsRetargeted(name, true)) continue;
    std::string from = resPath + name;
    std::string target = dataPath + name;
    fs::CreateDirectories(fs::DirectoryOf(target));
    std::string error;
    bool copied = false;
    if (folder) {
      std::optional<std::string> bytes = fs::ReadFile(from);
      copied = bytes && UpdateFiles::WriteReplacing(target, *bytes, nullptr, kCopied);
    } else {
      auto file = WebRequest::Get(from);
      co_await file->Send();
      copied = !Failed(*file) && UpdateFiles::WriteReplacing(target, file->bytes(), &error, kCopied);
    }
    if (!copied) {
      // A copy that fails leaves the list's file missing; the data directory
      // is then incomplete for the scripts, so stop like a failed fetch.
      Fail(folder ? "更新下载错误" : "资源加速失败,请重试!");
      Log::Error("infile:" + from + (error.empty() ? "" : " " + error));
      co_return;
    }
    float percent = static_cast<float>(i) * 100.0f / static_cast<float>(count);
    Report(NotiConst::UPDATE_EXTRACT, UpdateFiles::Percent(percent));
    if (i % 10 == 0) co_await engine::NextFrame();
  }
  *ok = true;
}

bool GameManager::MustExtract(bool force, std::string* pubVer) {
  std::string stored = AppDataUtil::GetString(kDefaultStoreFile, kPubVersion);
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
  AppDataUtil::DeleteData(kDefaultStoreFile, kPubVersion);
  AppDataUtil::DeleteData(kDefaultStoreFile, kResVersion);
  // A default file that cannot be read would otherwise force a copy at every
  // start: it goes, as the whole directory once did.
  if (!AppDataUtil::IsLoaded(kDefaultStoreFile)) AppDataUtil::DeleteFile(AppDataUtil::kDefaultFile);
  AppDataUtil::SaveData(kDefaultStoreFile, false);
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
    // Frame-stepped runs hold game time still until the unzip has ended.
    _unzipTask =
        std::async(std::launch::async, [archive, dataPath, progress, pending = engine::PendingWork::Begin()]() mutable {
          try {
            ZipUtility::Unzip(archive, dataPath, "", progress);
          } catch (const std::exception&) {
            progress->Error = true;
          }
          // An unzip that ended without finishing failed.
          if (!progress->IsCompleted) progress->Error = true;
          pending.Release();  // the task's state outlives its run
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
    std::optional<PackageList> list = ReadPackageList(dataPath + ListName(), false, "资源加速错误");
    if (!list) co_return;
    resVer = list->version;
    RetargetAll(list->names);
    co_await engine::NextFrame();
  } else {
    std::string infile = resPath + ListName();
    std::string outfile = dataPath + ListName();
    fs::RemoveAll(outfile);
    auto request = WebRequest::Get(infile);
    co_await request->Send();
    if (Failed(*request)) {
      Log::Error(request->error());
      Log::Error("the package has no resource list " + infile);
    } else
      UpdateFiles::WriteReplacing(outfile, request->bytes());
    request.reset();
    co_await engine::NextFrame();

    std::optional<PackageList> list = ReadPackageList(outfile, true, "资源加速错误");
    if (!list) co_return;
    resVer = list->version;
    bool copied = false;
    co_await CopyListed(*list, CopySource::Package, &copied);
    if (!copied) co_return;
    RetargetAll(list->names);
    co_await engine::NextFrame();
  }
  AppDataUtil::SetString(kDefaultStoreFile, kResVersion, resVer);
  AppDataUtil::SetString(kDefaultStoreFile, kPubVersion, pubVer);
  AppDataUtil::SaveData(kDefaultStoreFile, false);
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
  if (auto bytes = fs::ReadFile(resPath + ListName()))
    UpdateFiles::WriteReplacing(outfile, *bytes);
  else
    Log::Error("the package has no resource list " + resPath + ListName());
  co_await engine::NextFrame();

  std::optional<PackageList> list = ReadPackageList(outfile, false, "更新下载错误");
  if (!list) co_return;
  bool copied = false;
  co_await CopyListed(*list, CopySource::Folder, &copied);
  if (!copied) co_return;
  co_await engine::NextFrame();
  AppDataUtil::SetString(kDefaultStoreFile, kResVersion, list->version);
  AppDataUtil::SetString(kDefaultStoreFile, kPubVersion, pubVer);
  AppDataUtil::SaveData(kDefaultStoreFile, false);
  co_await OnUpdateResource();
}

}  // namespace LuaFramework
