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
//
// With set_resume, a transfer cut short (dropped, stalled, an error status)
// keeps the bytes that arrived in the temporary file, and the next download of
// the same target asks for the rest with a Range request: a 206 continuing
// exactly those bytes is appended, a 200 starts the file over, and the MD5 of
// the whole file decides as always.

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
  // The name messages give the file (the target's file name unless set).
  void set_displayName(std::string name) { displayName_ = std::move(name); }
  // Keep a cut transfer's bytes and continue from them. Set before Send.
  void set_resume(bool resume) { resume_ = resume; }
  // The bytes of the temporary file this request asked to continue (0: none).
  int64_t resumedFrom() const { return resumeFrom_; }
  // The transfer is paused until the writer catches up.
  bool waitingForWriter() const { return paused_; }

 protected:
  void Start() override;
  BodyAction OnBodyData(std::string_view chunk) override;
  void OnBodyReset() override;
  void OnTransferDone() override;
  void OnAbort() override;

 private:
  struct Sink;

  // Decides at a response's first bytes whether they belong to the file.
  bool TakesBody();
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
  std::string displayName_;
  bool resume_ = false;
  int64_t resumeFrom_ = 0;
  bool decided_ = false;  // this response's status was looked at
  bool discard_ = false;  // ...and its body is an error page
};

}  // namespace engine
