#pragma once
// Brings the resources up to date and starts the scripts (registered as
// "GameManager"). Its wake-up starts one routine chain on the main thread:
// the version check (VerifyAppVersion), engine settings (Init), the copy of the
// package's resources into the data directory (CheckExtractResource), the
// remote update (OnUpdateResource), then the resource manager and the scripts
// (OnResourceInited). Every step reports to the loading view through
// "UpdateMessage" and "UpdateExtract"; a failing step ends the chain with
// "UpdateExtract" "Error" and nothing retries it.
//
// The stages live in one file each: VersionCheck.cpp, Extraction.cpp and
// RemoteUpdate.cpp; this class composes them and owns the teardown.

#include "engine/core/Routine.h"
#include "engine/core/TypeName.h"
#include "game/framework/Base.h"
#include "game/framework/ManagerName.h"
#include "game/update/AndroidUnzipCallback.h"
#include "game/update/DownloadFile.h"
#include "game/update/UpdateFiles.h"

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class FileDownload;
}

namespace LuaFramework {

class GameManager : public Manager {
  ENGINE_TYPE(GameManager)

 public:
  ~GameManager() override;

  void Awake() override;
  void OnDestroy() override;

  engine::Routine VerifyAppVersion();
  engine::Routine LoadDefaultConfig();
  // The body of this build's section of a check file, or nothing.
  static std::optional<std::string> ExtractContentChunk(std::string_view text);
  // Selects and applies a line of a section; false when none applies.
  static bool ParseChunkLine(std::string_view chunk);
  static void AssignLineArgs(const std::vector<std::string_view>& fields);
  void Init();
  static bool CanUpdate();
  // Seconds without progress after which the check, "Config.txt" and the
  // manifest requests fail with their step's error (30 unless set).
  static void SetStallTimeout(int seconds);
  static int StallTimeout();
  // Seconds a download may take to connect before it fails (10 unless set).
  static void SetConnectTimeout(int seconds);
  static int ConnectTimeout();

  void CheckExtractResource();
  engine::Routine ExtractResourceGeneral(bool force);
  engine::Routine ExtractResourceIOS(bool force);
  // The expansion archive's path for a data directory D of the form
  // root/Android/data/identifier/files.
  static std::string ExpansionArchivePath(const std::string& dataDir, const std::string& identifier, int versionCode);

  engine::Routine OnUpdateResource();
  // The entries of newFiles that oldFiles lacks or lists with another MD5, in
  // order, and their total size.
  static std::vector<DownloadFile> FilterFiles(const FileTable& oldFiles, const FileTable& newFiles, int64_t& size);
  void OnResourceInited();
  void OnInitialize();

  // The remote update's bytes so far (the file in flight included) and its
  // total; both 0 outside the download loop. For progress displays.
  int64_t BytesDownloaded() const;
  int64_t BytesToDownload() const { return _total; }

 private:
  // Logs the published and the recorded version; true when the package must be
  // copied into the data directory again (the versions differ, or forced).
  static bool MustExtract(bool force, std::string* pubVer);
  // Logs the copy and empties dataPath for it, all but the data store.
  static void EmptyDataDirectory(const std::string& resPath, const std::string& dataPath);
  // A package list read for the copy: its resource version and its names.
  struct PackageList {
    std::string version;
    std::vector<std::string> names;
  };
  // Reads, checks and parses a package list; on a bad list fails the step
  // with failure and gives nothing.
  static std::optional<PackageList> ReadPackageList(const std::string& path, bool skipOtherScripts,
                                                    const char* failure);
  // Package: every file fetched from the package's URL. Folder (iOS): scripts
  // and data read from the package's folder, bundles left there.
  enum class CopySource { Package, Folder };
  // Copies the listed files into the data directory with progress; *ok tells
  // whether all arrived (a failure has been reported).
  engine::Routine CopyListed(const PackageList& list, CopySource source, bool* ok);
  // Why the data directory's file system cannot take the downloads still
  // missing (plus a margin for the list and the data store); "" when it can.
  static std::string SpaceShortage(const class UpdateStaging& staging, const std::vector<DownloadFile>& downloads,
                                   size_t listBytes);
  // "DownloadConcurrency" read as a count of downloads in flight (1 to 64;
  // 1 for anything else).
  static int DownloadConcurrency();
  // Starts the download of file into its staged place.
  std::unique_ptr<engine::FileDownload> StartDownload(const DownloadFile& file, const std::string& url,
                                                      const class UpdateStaging& staging);
  // Downloads every file that is not staged yet, DownloadConcurrency() at a
  // time, with progress as each arrives; *ok tells whether all arrived (a
  // failure has been reported).
  engine::Routine DownloadAll(const std::vector<DownloadFile>& downloads, const std::string& prefix,
                              const class UpdateStaging& staging, bool* ok);
  // Sends a notification to the loading view while the facade is up.
  static void Report(const char* name, std::string body);
  static void Fail(std::string message);
  static int CacheBuster();
  void CallScript(std::string_view path);

  engine::FileDownload* _current = nullptr;
  int64_t _downloaded = 0;
  int64_t _total = 0;
  std::unique_ptr<AndroidUnzipCallback> _unzip;
  std::future<void> _unzipTask;
};

}  // namespace LuaFramework
