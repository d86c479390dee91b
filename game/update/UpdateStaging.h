#pragma once
// Where a remote update keeps its downloads until the whole version is there.
//
// Each verified download waits in the staging folder below the data directory
// as "<name>@<md5>" (its partial bytes as "<name>@<md5>.part"), so nothing of a
// new version is live while any of its files is missing. Once every file is
// staged, a journal is written beside them naming the moves and holding the
// new list; then the files are moved into place, the list, the retarget
// dictionary and "ResVersion" are written, and the journal goes. A start that
// finds a journal (the process was killed while moving) finishes those moves
// before anything reads the data directory, so a kill at any moment leaves
// exactly one whole version live. Staged files a later list still names are
// kept, so the next attempt fetches only what is missing.

#include "game/update/DownloadFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LuaFramework {

class UpdateStaging {
 public:
  // The staging folder's name below the data directory; no list may name a
  // file inside it.
  static constexpr std::string_view kDirName = ".staged";
  static constexpr std::string_view kJournalName = "journal";

  explicit UpdateStaging(std::string dataPath);

  std::string Dir() const { return dataPath_ + std::string(kDirName) + "/"; }
  std::string JournalPath() const { return Dir() + std::string(kJournalName); }
  // Where file waits once verified.
  std::string StagedPath(const DownloadFile& file) const;
  bool IsStaged(const DownloadFile& file) const;
  // Bytes the download of file still needs (a partial staged file counts).
  int64_t MissingBytes(const DownloadFile& file) const;

  // Removes from the staging folder everything that is no staged or partial
  // file of keep, and the temporary files of writes a kill cut short in the
  // data directory (downloads' ".part" files, the list's temporary file).
  void Sweep(const std::vector<DownloadFile>& keep) const;

  // Writes the journal for files (all staged) and manifest, then finishes it.
  // False with *error when something could not be written or moved; the
  // journal then stays and the next start tries again.
  bool Commit(int64_t version, const std::vector<DownloadFile>& files, std::string_view manifest,
              std::string* error) const;
  // Finishes a journal a kill left; nothing when there is none. A journal that
  // cannot be finished is logged and dropped (the list still names the old
  // version, so the next update fetches what differs).
  void Recover() const;

 private:
  struct Journal {
    int64_t version = 0;
    std::vector<DownloadFile> files;
    std::string manifest;
  };
  static std::string JournalText(const Journal& journal);
  static std::optional<Journal> ParseJournal(std::string_view text);
  bool Finish(const Journal& journal, std::string* error) const;

  std::string dataPath_;
};

}  // namespace LuaFramework
