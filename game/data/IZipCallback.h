#pragma once
// Observer of ZipUtility::Zip, called on the packing thread in this order:
// OnZipBefore (directory input only), then per file OnPreZipEntry and
// OnPostZipEntry, then OnZipAfter (directory input only, after success).

#include "engine/archive/ZipEntry.h"

#include <string>
#include <vector>

class IZipCallback {
 public:
  virtual ~IZipCallback() = default;
  // The full paths of the files that will be visited.
  virtual void OnZipBefore(const std::vector<std::string>& files) = 0;
  // False skips the file.
  virtual bool OnPreZipEntry(const engine::ZipEntry& entry) = 0;
  // result: the file was written (false when skipped or failed).
  virtual void OnPostZipEntry(const engine::ZipEntry& entry, bool result) = 0;
  virtual void OnZipAfter() = 0;
};
