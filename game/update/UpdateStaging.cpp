/*
 * Holds the downloads of an update below the data directory and swaps them in together. Commit
 * writes a journal and hands it to Finish; Recover reads a journal left on disk and hands it to
 * the same Finish, so each of its steps has to bear being repeated. The journal's presence is the
 * sign of unfinished work, which is why it is written before the first move and removed after the
 * last store write. Recover has to run before Sweep, because Sweep deletes the journal along with
 * other files it was not told to keep.
 */
#include "game/update/UpdateStaging.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/web/FileDownload.h"
#include "game/data/AppDataUtil.h"
#include "game/framework/AppConst.h"
#include "game/update/UpdateFiles.h"
#include "game/update/UpdateStages.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <unordered_set>

namespace LuaFramework {

namespace fs = engine::fs;
namespace stdfs = std::filesystem;
using engine::Log;

UpdateStaging::UpdateStaging(std::string dataPath) : dataPath_(std::move(dataPath)) {}

// The md5 is part of the name, so a staged file of another version of the same resource is not
// mistaken for this one. Folders in the name are kept as folders below the staging folder.
std::string UpdateStaging::StagedPath(const DownloadFile& file) const { return Dir() + file.Name + "@" + file.Md5; }

bool UpdateStaging::IsStaged(const DownloadFile& file) const { return fs::Exists(StagedPath(file)); }

int64_t UpdateStaging::MissingBytes(const DownloadFile& file) const {
  if (IsStaged(file)) return 0;
  std::error_code ec;
  auto have = static_cast<int64_t>(stdfs::file_size(engine::FileDownload::TempNameFor(StagedPath(file)), ec));
  // With a size of 1000 and 400 bytes on disk, 600 are missing; a partial file longer than the
  // size counts as 0, not as a negative number. When there is no partial file, ec is set and the
  // full size is due.
  return ec ? file.Size : std::max<int64_t>(0, file.Size - have);
}

void UpdateStaging::Sweep(const std::vector<DownloadFile>& keep) const {
  std::error_code ec;
  const std::string dir = Dir();
  if (fs::IsDirectory(dir)) {
    // Holds full path strings that must equal those the walk yields, so both are built from the
    // same Dir().
    std::unordered_set<std::string> wanted;
    for (const DownloadFile& file : keep) {
      wanted.insert(StagedPath(file));
      wanted.insert(engine::FileDownload::TempNameFor(StagedPath(file)));
    }
    // Folders are only collected during the walk and removed afterwards, since they may still hold
    // files to visit or keep.
    std::vector<stdfs::path> folders;
    for (auto it = stdfs::recursive_directory_iterator(dir, ec); !ec && it != stdfs::recursive_directory_iterator();
         it.increment(ec)) {
      std::error_code kind;
      if (it->is_directory(kind))
        folders.push_back(it->path());
      else if (!wanted.count(it->path().string()))
        stdfs::remove(it->path(), kind);
    }
    // Deepest first, so a folder emptied by its children goes too.
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.native() > b.native(); });
    for (const auto& folder : folders) stdfs::remove(folder, ec);  // only when empty
  }
  // Writes of the live files a kill cut short: downloads of earlier builds
  // went through "<name>.part" beside their target.
  std::string store = AppDataUtil::RootPath();
  for (auto it = stdfs::recursive_directory_iterator(dataPath_, ec); !ec && it != stdfs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code kind;
    std::string path = it->path().string();
    if (it->is_directory(kind)) {
      // The data store tends its own files; the staging folder is done above.
      if (path + "/" == dir || (!store.empty() && fs::StartsWith(path + "/", store))) it.disable_recursion_pending();
      continue;
    }
    // IsSafeName refuses names with this suffix, so no file accepted from a list is deleted here.
    if (UpdateFiles::EndsWithNoCase(path, UpdateFiles::kTempSuffix)) stdfs::remove(it->path(), kind);
  }
  stdfs::remove(fs::TemporaryPathFor(dataPath_ + update_stages::ListName()), ec);
}

// Version 12 with one file gives "12|1\na.lua|<md5>\n" and then the list. The count tells the
// parser where the list begins, as its lines contain "|" too. Names and md5 values must therefore
// hold neither "|" nor a line feed.
std::string UpdateStaging::JournalText(const Journal& journal) {
  std::string text = fmt::format("{}|{}\n", journal.version, journal.files.size());
  for (const DownloadFile& file : journal.files) text += file.Name + "|" + file.Md5 + "\n";
  return text + journal.manifest;
}

std::optional<UpdateStaging::Journal> UpdateStaging::ParseJournal(std::string_view text) {
  Journal journal;
  size_t end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> header = UpdateFiles::Split(text.substr(0, end), '|');
  std::optional<int64_t> version = header.size() == 2 ? UpdateFiles::ParseInt64(header[0]) : std::nullopt;
  std::optional<int64_t> count = header.size() == 2 ? UpdateFiles::ParseInt64(header[1]) : std::nullopt;
  if (!version || !count || *count < 0) return std::nullopt;
  journal.version = *version;
  size_t at = end + 1;
  // Fewer complete lines than the count announces make the whole journal invalid, so a shortened
  // one is not half applied.
  for (int64_t i = 0; i < *count; ++i) {
    end = text.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;
    std::vector<std::string_view> fields = UpdateFiles::Split(text.substr(at, end - at), '|');
    if (fields.size() != 2) return std::nullopt;
    // The size is not in the journal and becomes 0; Finish needs only the name and the md5.
    journal.files.push_back(DownloadFile{std::string(fields[0]), std::string(fields[1]), 0});
    at = end + 1;
  }
  journal.manifest = std::string(text.substr(at));
  return journal;
}

bool UpdateStaging::Commit(int64_t version, const std::vector<DownloadFile>& files, std::string_view manifest,
                           std::string* error) const {
  Journal journal{version, files, std::string(manifest)};
  // Without files only "ResVersion" changes: one write, nothing to journal.
  if (files.empty()) return Finish(journal, error);
  fs::CreateDirectories(Dir());
  // Written before anything is moved, so a failure here leaves the live files as they were.
  if (!fs::WriteFileAtomic(JournalPath(), JournalText(journal))) {
    if (error) *error = "cannot write " + JournalPath();
    return false;
  }
  return Finish(journal, error);
}

bool UpdateStaging::Finish(const Journal& journal, std::string* error) const {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  // Moves first, each at most once: a staged file that is gone was moved by
  // the run this one finishes.
  for (const DownloadFile& file : journal.files) {
    std::string staged = StagedPath(file);
    std::string target = dataPath_ + file.Name;
    if (!fs::Exists(staged)) {
      if (!fs::Exists(target)) return fail("the staged file of " + file.Name + " is missing");
      continue;
    }
    fs::CreateDirectories(fs::DirectoryOf(target));
    std::error_code ec;
    stdfs::rename(staged, target, ec);
    if (ec) return fail(fmt::format("cannot replace {}: {}", target, ec.message()));
  }
  // Without files the list on disk stays as it is and the manifest is not used.
  if (!journal.files.empty()) {
    std::string listPath = dataPath_ + update_stages::ListName();
    std::string why;
    if (!UpdateFiles::WriteReplacing(listPath, journal.manifest, &why)) return fail(why);
  }
  auto retarget = AppDataUtil::GetDic<std::string, bool>(AppConst::RetargetFile, AppConst::RetargetKey);
  for (const DownloadFile& file : journal.files) update_stages::Retarget(retarget, file.Name, false);
  AppDataUtil::SetDic(AppConst::RetargetFile, AppConst::RetargetKey, retarget);
  // The new version is recorded only after the moves and the list have succeeded; a failure before
  // this point returns with the old number still stored.
  AppDataUtil::SetString(update_stages::kDefaultStoreFile, update_stages::kResVersion, std::to_string(journal.version));
  AppDataUtil::SaveData(update_stages::kDefaultStoreFile, false);
  AppDataUtil::SaveData(AppConst::RetargetFile, false);
  // Goes after both saves: a stop before this line makes the next Recover repeat the steps, which
  // find the files already moved. The folder follows, with any staged files that were not part of
  // this commit.
  fs::RemoveAll(JournalPath());
  fs::RemoveAll(Dir());
  return true;
}

void UpdateStaging::Recover() const {
  std::optional<std::string> text = fs::ReadFile(JournalPath());
  if (!text) return;
  std::optional<Journal> journal = ParseJournal(*text);
  // Stands when the text does not parse, because Finish, which would replace it, is then not
  // called.
  std::string error = "unreadable journal";
  if (journal && Finish(*journal, &error)) {
    Log::Info(fmt::format("finished the update to {} that a stop interrupted", journal->version));
    return;
  }
  Log::Error("cannot finish the interrupted update: " + error);
  // Removes only the journal; files still staged remain for a later attempt.
  fs::RemoveAll(JournalPath());
}

}  // namespace LuaFramework
