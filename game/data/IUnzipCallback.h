#pragma once
// Observer of ZipUtility::Unzip, called on the unpacking thread (the resource
// extraction runs it on a worker) in this order: OnUnzipBefore, then per file
// entry OnPreUnzipEntry and OnPostUnzipEntry, then OnUnzipAfter (after success).

#include "engine/archive/ZipEntry.h"

#include <cstdint>

class IUnzipCallback {
 public:
  virtual ~IUnzipCallback() = default;
  // The archive file's length in bytes.
  virtual void OnUnzipBefore(int64_t size) = 0;
  // False skips the entry.
  virtual bool OnPreUnzipEntry(const engine::ZipEntry& entry) = 0;
  // result: the entry was written (false when skipped, refused or failed).
  virtual void OnPostUnzipEntry(const engine::ZipEntry& entry, bool result) = 0;
  virtual void OnUnzipAfter() = 0;
};
