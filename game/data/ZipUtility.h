#pragma once
// Packs a file or a directory tree into a zip archive and unpacks an archive
// into a directory, streaming through a 256 KiB buffer in both directions and
// reporting each entry to an optional observer. Both operations run on the
// calling thread, touch only their own streams, and report failures by
// exceptions: std::invalid_argument for bad arguments, the file-not-found
// std::filesystem::filesystem_error for a missing archive, std::system_error
// and std::runtime_error for file and format errors (after the observer heard
// that the entry failed). Unzip inflates the next entries on a few worker
// threads while the calling thread writes the current one; the observer is
// still called on the calling thread only, in archive order. Not exposed to
// scripts.

#include "game/data/IUnzipCallback.h"
#include "game/data/IZipCallback.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ZipUtility {
 public:
  // One write per this many bytes: small writes cost more than the copy.
  static constexpr size_t kBufferSize = 256 * 1024;
  // Unzip's workers and the blocks of kBufferSize they may hold ahead of the
  // writer (16 MiB).
  static constexpr unsigned kMaxInflateThreads = 4;
  static constexpr size_t kAheadBlocks = 64;
  // Unzip writes at most kMaxExpansion times the archive's length plus
  // kExpansionAllowance bytes, and never more than leaves kFreeSpaceReserve
  // bytes free on the output's file system, so a zip bomb fails with an error
  // instead of filling the disk.
  static constexpr int64_t kMaxExpansion = 100;
  static constexpr int64_t kExpansionAllowance = 64LL * 1024 * 1024;
  static constexpr int64_t kFreeSpaceReserve = 16LL * 1024 * 1024;

  // Packs inputPath (a file, or every file below a directory whose file name
  // matches pattern: "*" any run, "?" one character; "" matches every file)
  // into outputPath at deflate level 0..9; a non-empty password encrypts the
  // entries with the traditional PKWARE scheme. Entry names are relative to
  // the directory (the bare file name for a file input) and carry the current
  // time. The archive is finished and closed also when packing fails.
  static void Zip(const std::string& inputPath, const std::string& outputPath, const std::string& pattern, int level,
                  const std::string& password, IZipCallback* zipCallback);

  // Unpacks inputPath into outputPath (created as needed; a trailing "/" is
  // optional). Directory entries are skipped silently. An entry whose name is
  // absolute, whose target would lie outside outputPath, or that is not a
  // plain file (a symbolic link) is not written and reported as failed; an
  // existing target is replaced. An archive without entries (also one written
  // by Zip when nothing matched) unpacks to nothing. An archive cut short gives
  // up its entries before the cut, then fails. An entry that would pass the
  // size bound above fails before its bytes are written (or, when it claims a
  // smaller size, as soon as it yields more). Files written before a failure
  // stay; the file of the failing entry is removed.
  static void Unzip(const std::string& inputPath, const std::string& outputPath, const std::string& password,
                    IUnzipCallback* unzipCallback);
};
