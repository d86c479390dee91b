// The game manager's last stage: the content server's manifest and the files
// that differ from the local list.

#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/web/FileDownload.h"
#include "game/data/AppDataUtil.h"
#include "game/framework/AppConst.h"
#include "game/framework/BuildSettings.h"
#include "game/framework/NotiConst.h"
#include "game/scripting/Util.h"
#include "game/update/GameManager.h"
#include "game/update/UpdateStages.h"
#include "game/update/UpdateStaging.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>

namespace LuaFramework {

using engine::Log;
using engine::WebRequest;
using namespace update_stages;
namespace fs = engine::fs;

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
  int64_t local = UpdateFiles::ParseInt64(fs::Trim(AppDataUtil::GetString(kDefaultStoreFile, kResVersion))).value_or(0);
  Log::Info(fmt::format("CDN版本:{} 本地版本:{}", *serverVersion, local));
  if (*serverVersion <= local) {
    Log::Info("本地版本比较高，不需要更新，直接进入游戏。");
    // Staged files of a newer version the server no longer offers.
    UpdateStaging(AppConst::AppDataPath()).Sweep({});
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
  // Whatever an earlier attempt staged that this list does not name goes.
  UpdateStaging staging(dataPath);
  staging.Sweep(downloads);
  Report(NotiConst::UPDATE_EXTRACT, "0");
  Report(NotiConst::UPDATE_MESSAGE, fmt::format("本次更新大小({0}), 请稍后...", Util::NumberString(total)));
  _total = total;
  _downloaded = 0;
  if (std::string shortage = SpaceShortage(staging, downloads, manifest.size()); !shortage.empty()) {
    Log::Error(shortage);
    Fail("更新下载错误:" + shortage);
    co_return;
  }
  std::string prefix = base;
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  prefix += "/v" + std::to_string(*serverVersion) + "/";

  bool arrived = false;
  co_await DownloadAll(downloads, prefix, staging, &arrived);
  if (!arrived) co_return;

  _total = _downloaded = 0;
  Report(NotiConst::UPDATE_EXTRACT, "Over");
  co_await engine::EndOfFrame();
  // Every file is staged and verified: the journal makes the moves, the list
  // and "ResVersion" one step that a kill cannot leave half done.
  std::string error;
  if (!staging.Commit(*serverVersion, downloads, manifest, &error)) {
    Log::Error(error);
    Fail("更新下载错误:" + error);
    co_return;
  }
  OnResourceInited();
}

std::string GameManager::SpaceShortage(const UpdateStaging& staging, const std::vector<DownloadFile>& downloads,
                                       size_t listBytes) {
  // Room for the list's and the data store's rewrites beside the files.
  constexpr int64_t kMargin = 1 << 20;
  int64_t needed = kMargin + static_cast<int64_t>(listBytes);
  for (const DownloadFile& file : downloads) {
    if (__builtin_add_overflow(needed, staging.MissingBytes(file), &needed)) needed = INT64_MAX;
  }
  std::error_code ec;
  std::filesystem::space_info space = std::filesystem::space(AppConst::AppDataPath(), ec);
  // A file system that cannot say leaves the writes to report a shortage.
  if (ec || space.available >= static_cast<uintmax_t>(needed)) return {};
  return fmt::format("not enough free space for the update: it needs {} and {} are free", Util::NumberString(needed),
                     Util::NumberString(static_cast<int64_t>(space.available)));
}

std::unique_ptr<engine::FileDownload> GameManager::StartDownload(const DownloadFile& file, const std::string& url,
                                                                 const UpdateStaging& staging) {
  std::string staged = staging.StagedPath(file);
  fs::CreateDirectories(fs::DirectoryOf(staged));
  auto download = std::make_unique<engine::FileDownload>(url, staged, file.Md5, file.Size);
  download->set_displayName(fs::FileNameOf(file.Name));
  download->set_resume(true);
  download->set_stallTimeout(StallTimeout());
  download->set_connectTimeout(ConnectTimeout());
  download->Send();
  return download;
}

int GameManager::DownloadConcurrency() {
  std::optional<int64_t> n = UpdateFiles::ParseInt64(fs::Trim(BuildSettings::Get(BuildSettings::kDownloadConcurrency)));
  return static_cast<int>(std::clamp<int64_t>(n.value_or(1), 1, 64));
}

engine::Routine GameManager::DownloadAll(const std::vector<DownloadFile>& downloads, const std::string& prefix,
                                         const UpdateStaging& staging, bool* ok) {
  *ok = false;
  const std::string dataPath = AppConst::AppDataPath();
  const size_t width = static_cast<size_t>(DownloadConcurrency());
  struct Slot {
    const DownloadFile* file;
    std::string url;
    std::unique_ptr<engine::FileDownload> download;  // none: staged already
  };
  std::deque<Slot> inFlight;
  int64_t downloaded = 0;
  size_t next = 0;
  while (next < downloads.size() || !inFlight.empty()) {
    // Verified files wait in the staging folder until the whole version is
    // there; one an earlier attempt staged is not fetched again, and one it
    // left partial continues where it stopped.
    while (inFlight.size() < width && next < downloads.size()) {
      const DownloadFile& file = downloads[next++];
      Slot slot{&file, prefix + WebRequest::EscapePath(file.Name) + "@" + file.Md5, nullptr};
      if (!staging.IsStaged(file)) slot.download = StartDownload(file, slot.url, staging);
      inFlight.push_back(std::move(slot));
    }
    if (width == 1) {
      // One at a time.
      Slot& slot = inFlight.front();
      _current = slot.download.get();
      if (slot.download) co_await *slot.download;
      _current = nullptr;
    } else if (std::none_of(inFlight.begin(), inFlight.end(),
                            [](const Slot& s) { return !s.download || s.download->isDone(); })) {
      co_await engine::NextFrame();
      continue;
    }
    // Every download that completed by now, several in one frame.
    for (auto it = inFlight.begin(); it != inFlight.end();) {
      if (it->download && !it->download->isDone()) {
        ++it;
        continue;
      }
      const DownloadFile& file = *it->file;
      if (it->download && Failed(*it->download)) {
        Log::Error("更新filename失败:" + file.Name + "|downloadUrl:" + it->url);
        Fail("更新下载错误:" + it->download->error());
        co_return;
      }
      it = inFlight.erase(it);
      downloaded += file.Size;
      _downloaded = downloaded;
      double percent = _total > 0 ? static_cast<double>(downloaded) * 100.0 / static_cast<double>(_total) : 100.0;
      Report(NotiConst::UPDATE_EXTRACT, UpdateFiles::Percent(percent));
      Log::Info("更新文件:" + dataPath + file.Name);
    }
    // The next completion comes in a later frame, so the loading view draws
    // between files without a frame of waiting of our own.
    if (width > 1) co_await engine::NextFrame();
  }
  *ok = true;
}

int64_t GameManager::BytesDownloaded() const {
  return _downloaded + (_current ? static_cast<int64_t>(_current->downloadedBytes()) : 0);
}

}  // namespace LuaFramework
