#pragma once
// A GET whose body streams into a temporary file beside its target while its
// MD5 and length are computed, and which is renamed over the target only when
// both match what the manifest promised. A mismatch, a failed transfer or a
// failed write ends the request as a connection error with the reason in
// error(), and leaves nothing under the target's name (an older file there is
// kept). Memory stays bounded by curl's buffer whatever the file's size.
// Main thread only.

#include "engine/web/WebRequest.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace LuaFramework {

class FileDownload : public engine::WebRequest {
 public:
  FileDownload(std::string url, std::string target, std::string md5, int64_t size);
  ~FileDownload() override;

  const std::string& target() const { return target_; }

 protected:
  bool OnBodyData(std::string_view chunk) override;
  void OnBodyReset() override;
  void OnTransferDone() override;
  void OnAbort() override;

 private:
  struct Digest;

  bool OpenTemp();
  void CloseAndRemoveTemp();
  // Checks and renames; the reason on failure, "" on success.
  std::string Keep();
  std::string FileNameForMessage() const;

  std::string target_;
  std::string temp_;
  std::string md5_;
  int64_t size_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<Digest> digest_;
  int64_t written_ = 0;
  std::string failure_;  // why the stream was cut
};

}  // namespace LuaFramework
