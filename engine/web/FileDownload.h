#pragma once
// A GET whose body streams into a temporary file beside its target while its
// MD5 is computed, and which is renamed over the target only when the MD5
// matches the manifest's (in either case); a length other than the listed one
// is logged as a warning. A mismatch, a body far beyond its listed size, a
// failed transfer or a failed write ends the request as a connection error
// with the reason in error(), and leaves nothing under the target's name (an
// older file there is kept).
//
// The main thread only gathers the body into blocks; the download writer's
// thread writes and hashes them. At most kMaxPending bytes wait for it: beyond
// that the transfer is paused until the writer catches up, so memory stays
// bounded whatever the file's size or the network's speed. A body that fits
// one small block is written at completion on the main thread (a short write
// into the page cache), sparing small files the trip to the writer.

#include "engine/web/WebRequest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class FileDownload : public WebRequest {
 public:
  static constexpr size_t kBlockSize = 1 << 20;
  static constexpr int64_t kMaxPending = 8 << 20;
  static constexpr size_t kInlineSize = 64 << 10;
  // A body may exceed its listed size by the larger of that size and this
  // before the transfer is cut: the MD5 decides, the size only bounds.
  static constexpr int64_t kSizeSlack = 64 << 20;

  // The fixed temporary name beside a target (target + kTempSuffix).
  static constexpr std::string_view kTempSuffix = ".part";
  static std::string TempNameFor(const std::string& target);

  FileDownload(std::string url, std::string target, std::string md5, int64_t size);
  ~FileDownload() override;

  const std::string& target() const { return target_; }
  // The transfer is paused until the writer catches up.
  bool waitingForWriter() const { return paused_; }

 protected:
  BodyAction OnBodyData(std::string_view chunk) override;
  void OnBodyReset() override;
  void OnTransferDone() override;
  void OnAbort() override;

 private:
  struct Sink;

  void EnsureHook();
  void PostBlock();
  void Cancel();
  void OnFrame();
  void Finish(const std::string& reason);
  std::string Verify();
  int64_t SizeLimit() const;
  std::string FileNameForMessage() const;

  std::string target_;
  std::string md5_;
  int64_t size_;
  std::shared_ptr<Sink> sink_;
  std::string block_;
  int64_t gathered_ = 0;  // body bytes taken from the transfer
  bool posted_ = false;   // the writer has work of this download
  bool paused_ = false;
  bool finishing_ = false;  // completes once the writer is done
  bool verify_ = true;      // ...and then checks and keeps the file
  int hook_ = 0;
  std::string failure_;  // why the stream was cut
};

}  // namespace engine
