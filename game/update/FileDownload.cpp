/*
 * Feeds each arriving chunk to a temporary file, a running MD5 and a byte count, then judges the
 * result once the transfer ends. The first chunk opens the file, and a refused chunk leaves its
 * reason in failure_ for OnTransferDone to report. Keep closes, checks and renames the file, so
 * the target's name changes only as the last step. Abort, reset, completion and destruction share
 * one cleanup, which can be repeated without harm.
 */
#include "game/update/FileDownload.h"

#include "engine/core/FileUtil.h"
#include "game/update/UpdateFiles.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace LuaFramework {

struct FileDownload::Digest {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  Digest() { EVP_DigestInit_ex(ctx, EVP_md5(), nullptr); }
  ~Digest() { EVP_MD_CTX_free(ctx); }
  void Update(std::string_view data) { EVP_DigestUpdate(ctx, data.data(), data.size()); }
  // Finishes the digest, so call it once, after the last Update. Each byte gives two lowercase
  // digits (10 becomes "0a"), 32 characters for an MD5; Keep compares them exactly, so a listed
  // MD5 in capitals would not match.
  std::string HexFinal() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, out, &length);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", out[i]);
    return hex;
  }
};

// temp_ is built from the member target_, since the parameter has been moved from; target_ must
// stay declared before temp_.
FileDownload::FileDownload(std::string url, std::string target, std::string md5, int64_t size)
    : WebRequest(std::move(url)),
      target_(std::move(target)),
      temp_(UpdateFiles::TempNameFor(target_)),
      md5_(std::move(md5)),
      size_(size) {}

FileDownload::~FileDownload() {
  // Cancel first: a transfer still in flight must not write into a closed file.
  Dispose();
  CloseAndRemoveTemp();
}

bool FileDownload::OpenTemp() {
  // Later chunks return here, keeping the digest and count that belong to the open file.
  if (file_) return true;
  digest_ = std::make_unique<Digest>();
  written_ = 0;
  file_ = std::fopen(temp_.c_str(), "wb");
  if (!file_) failure_ = fmt::format("cannot write {}: {}", temp_, std::strerror(errno));
  return file_ != nullptr;
}

void FileDownload::CloseAndRemoveTemp() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  // The error code keeps a missing file from throwing: after a successful rename there is nothing
  // left to remove.
  std::error_code ec;
  std::filesystem::remove(temp_, ec);
}

bool FileDownload::OnBodyData(std::string_view chunk) {
  if (!OpenTemp()) return false;
  // Checked before writing: with 90 of 100 bytes written, a chunk of 10 passes and one of 11 is
  // refused whole.
  if (written_ + static_cast<int64_t>(chunk.size()) > size_) {
    failure_ = fmt::format("{} is larger than its listed size {}", FileNameForMessage(), size_);
    return false;
  }
  if (std::fwrite(chunk.data(), 1, chunk.size(), file_) != chunk.size()) {
    failure_ = fmt::format("cannot write {}: {}", temp_, std::strerror(errno));
    return false;
  }
  digest_->Update(chunk);
  written_ += static_cast<int64_t>(chunk.size());
  return true;
}

void FileDownload::OnBodyReset() {
  CloseAndRemoveTemp();
  // A reason left from the discarded body would otherwise be reported for the next one.
  failure_.clear();
}

void FileDownload::OnAbort() { CloseAndRemoveTemp(); }

std::string FileDownload::FileNameForMessage() const { return engine::fs::FileNameOf(target_); }

std::string FileDownload::Keep() {
  // A local body (file:// content) arrives whole.
  if (!file_ && written_ == 0) {
    // An empty body also comes this way and creates an empty file, so a listed size of 0 can
    // succeed.
    std::string body = TakeBody();
    if (!OpenTemp()) return failure_;
    if (!OnBodyData(body)) return failure_;
  }
  if (std::fflush(file_) != 0 || std::fclose(file_) != 0) {
    file_ = nullptr;
    return fmt::format("cannot write {}: {}", temp_, std::strerror(errno));
  }
  file_ = nullptr;
  // Excess bytes were already refused in OnBodyData, so this catches a body that ended short.
  if (written_ != size_)
    return fmt::format("{} has {} bytes, its listed size is {}", FileNameForMessage(), written_, size_);
  std::string md5 = digest_->HexFinal();
  if (md5 != md5_) return fmt::format("{} has MD5 {}, its listed MD5 is {}", FileNameForMessage(), md5, md5_);
  std::error_code ec;
  std::filesystem::rename(temp_, target_, ec);
  if (ec) return fmt::format("cannot replace {}: {}", target_, ec.message());
  return {};
}

void FileDownload::OnTransferDone() {
  if (result() == Result::Success) {
    std::string reason = Keep();
    if (!reason.empty()) SetOutcome(Result::ConnectionError, responseCode(), std::move(reason));
  } else if (!failure_.empty()) {
    // The stream was cut on purpose: say why instead of curl's write error,
    // unless the server had answered with an error page.
    if (responseCode() >= 400)
      SetOutcome(Result::ProtocolError, responseCode(),
                 statusLine().empty() ? fmt::format("HTTP error {}", responseCode()) : statusLine());
    else
      SetOutcome(Result::ConnectionError, responseCode(), failure_);
  }
  CloseAndRemoveTemp();
  CompleteRequest();
}

}  // namespace LuaFramework
