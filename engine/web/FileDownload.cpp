#include "engine/web/FileDownload.h"

#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/web/DownloadWriter.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

namespace engine {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string FileDownload::TempNameFor(const std::string& path) { return path + std::string(kTempSuffix); }

// Shared by the main thread and the writer: the main thread only reads the
// atomics until `done`, then everything.
struct FileDownload::Sink {
  std::string temp;
  int64_t appendFrom = 0;  // bytes of temp that this response continues
  bool keep = false;       // a cut transfer leaves temp for a resume
  std::FILE* file = nullptr;
  EVP_MD_CTX* md5 = EVP_MD_CTX_new();
  int64_t written = 0;
  std::string error;
  std::string digest;
  std::atomic<int64_t> pending{0};
  std::atomic<bool> cancelled{false};
  std::atomic<bool> done{false};

  ~Sink() { EVP_MD_CTX_free(md5); }

  // Writer thread (or main thread before anything was posted).
  void Write(const std::string& block) {
    if (!cancelled && error.empty()) {
      if (!file) Open();
      if (file && std::fwrite(block.data(), 1, block.size(), file) != block.size())
        error = fmt::format("cannot write {}: {}", temp, std::strerror(errno));
      EVP_DigestUpdate(md5, block.data(), block.size());
      written += static_cast<int64_t>(block.size());
    }
  }
  // Starts the file, or continues it after hashing the bytes it already has.
  void Open() {
    EVP_DigestInit_ex(md5, EVP_md5(), nullptr);
    if (appendFrom > 0) {
      std::FILE* old = std::fopen(temp.c_str(), "rb");
      std::string buffer(std::min<int64_t>(appendFrom, 1 << 20), '\0');
      int64_t left = appendFrom;
      while (old && left > 0) {
        size_t n = std::fread(buffer.data(), 1, static_cast<size_t>(std::min<int64_t>(left, 1 << 20)), old);
        if (n == 0) break;
        EVP_DigestUpdate(md5, buffer.data(), n);
        left -= static_cast<int64_t>(n);
      }
      if (old) std::fclose(old);
      if (left > 0) {
        error = fmt::format("cannot read {} to resume it", temp);
        return;
      }
    }
    written = appendFrom;
    file = std::fopen(temp.c_str(), appendFrom > 0 ? "ab" : "wb");
    if (!file) error = fmt::format("cannot write {}: {}", temp, std::strerror(errno));
  }
  void Close() {
    if (!cancelled && error.empty()) {
      if (!file) Write({});
      if (file && std::fclose(file) != 0) error = fmt::format("cannot write {}: {}", temp, std::strerror(errno));
      file = nullptr;
      unsigned char out[EVP_MAX_MD_SIZE];
      unsigned int length = 0;
      EVP_DigestFinal_ex(md5, out, &length);
      for (unsigned int i = 0; i < length; ++i) digest += fmt::format("{:02x}", out[i]);
    }
    if (file) std::fclose(file);
    file = nullptr;
    if ((cancelled && !keep) || !error.empty()) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
    }
    done = true;
  }
};

FileDownload::FileDownload(std::string url, std::string target, std::string md5, int64_t size)
    : WebRequest(std::move(url)), target_(std::move(target)), md5_(std::move(md5)), size_(size) {
  sink_ = std::make_shared<Sink>();
  sink_->temp = TempNameFor(target_);
}

FileDownload::~FileDownload() {
  // Cancel first: a transfer still in flight must not deliver into this object.
  Dispose();
  Cancel();
}

std::string FileDownload::FileNameForMessage() const {
  return displayName_.empty() ? fs::FileNameOf(target_) : displayName_;
}

void FileDownload::EnsureHook() {
  // Resumes a paused transfer and completes the request once the writer is done.
  if (!hook_) hook_ = Engine::Current().AddFrameHook(FramePhase::EarlyUpdate, [this] { OnFrame(); });
}

void FileDownload::PostBlock() {
  if (block_.empty()) return;
  EnsureHook();
  sink_->pending += static_cast<int64_t>(block_.size());
  posted_ = true;
  DownloadWriter::Instance().Post([sink = sink_, block = std::move(block_)] {
    sink->Write(block);
    sink->pending -= static_cast<int64_t>(block.size());
  });
  block_ = std::string();
}

void FileDownload::Start() {
  if (resume_) {
    std::error_code ec;
    auto have = static_cast<int64_t>(std::filesystem::file_size(sink_->temp, ec));
    // A partial file as long as the whole one was never verified: start over.
    if (!ec && have >= size_) std::filesystem::remove(sink_->temp, ec);
    if (!ec && have > 0 && have < size_) {
      resumeFrom_ = have;
      SetRequestHeader("Range", fmt::format("bytes={}-", have));
    }
  }
  WebRequest::Start();
}

bool FileDownload::TakesBody() {
  if (decided_) return !discard_;
  decided_ = true;
  // "HTTP/1.1 206 Partial Content": the status is the second word.
  std::string_view line = statusLine();
  size_t space = line.find(' ');
  long status =
      space == std::string_view::npos ? 0 : std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
  // An error page is no part of the file, and must not replace a partial one.
  if (status < 200 || status >= 300) {
    discard_ = true;
    return false;
  }
  if (status == 206) {
    // Only a continuation of exactly the bytes we hold may be appended.
    std::string range = GetResponseHeader("Content-Range");
    if (resumeFrom_ == 0 || !fs::StartsWith(range, fmt::format("bytes {}-", resumeFrom_))) {
      failure_ = fmt::format("{} came back as an unexpected range ({})", FileNameForMessage(), range);
      return false;
    }
    sink_->appendFrom = resumeFrom_;
  }
  return true;
}

WebRequest::BodyAction FileDownload::OnBodyData(std::string_view chunk) {
  if (!TakesBody()) return failure_.empty() ? BodyAction::Continue : BodyAction::Abort;
  if (sink_->appendFrom + gathered_ + static_cast<int64_t>(chunk.size()) > SizeLimit()) {
    failure_ = fmt::format("{} is larger than its listed size {}", FileNameForMessage(), size_);
    return BodyAction::Abort;
  }
  if (sink_->pending > kMaxPending) {
    paused_ = true;
    ResumeBodyWhen([this] {
      if (sink_->pending > kMaxPending / 2) return false;
      paused_ = false;
      return true;
    });
    return BodyAction::Pause;
  }
  if (block_.capacity() < kBlockSize) block_.reserve(kBlockSize);
  block_.append(chunk);
  gathered_ += static_cast<int64_t>(chunk.size());
  if (block_.size() >= kBlockSize) PostBlock();
  return BodyAction::Continue;
}

void FileDownload::OnBodyReset() {
  // Every response starts with one; only a body already gathered (a redirect's)
  // needs a fresh file.
  decided_ = discard_ = false;
  if (gathered_ == 0 && block_.empty() && !posted_) return;
  Cancel();
  sink_ = std::make_shared<Sink>();
  sink_->temp = TempNameFor(target_);
  block_.clear();
  gathered_ = 0;
  failure_.clear();
}

void FileDownload::Cancel() {
  if (hook_) {
    if (Engine* engine = Engine::TryCurrent()) engine->RemoveFrameHook(hook_);
    hook_ = 0;
  }
  if (sink_ && !sink_->done) {
    sink_->cancelled = true;
    posted_ = true;
    DownloadWriter::Instance().Post([sink = sink_] { sink->Close(); });
  }
}

void FileDownload::OnAbort() { Cancel(); }

void FileDownload::OnFrame() {
  if (finishing_ && sink_->done) {
    finishing_ = false;
    Finish(verify_ ? Verify() : std::string());
  }
}

int64_t FileDownload::SizeLimit() const {
  int64_t slack = std::max(size_, kSizeSlack);
  return size_ > std::numeric_limits<int64_t>::max() - slack ? std::numeric_limits<int64_t>::max() : size_ + slack;
}

std::string FileDownload::Verify() {
  std::string reason = sink_->error;
  // The MD5 is the check (lists write it in either case); a listed size
  // that is wrong only bounds the transfer.
  if (reason.empty() && !EqualNoCase(sink_->digest, md5_))
    reason = fmt::format("{} has MD5 {}, its listed MD5 is {}", FileNameForMessage(), sink_->digest, md5_);
  if (reason.empty() && sink_->written != size_)
    Log::Warning(fmt::format("{} has {} bytes, its listed size is {}; its MD5 matches, so it is kept",
                             FileNameForMessage(), sink_->written, size_));
  std::error_code ec;
  if (reason.empty()) {
    std::filesystem::rename(sink_->temp, target_, ec);
    if (ec) reason = fmt::format("cannot replace {}: {}", target_, ec.message());
  }
  if (!reason.empty()) std::filesystem::remove(sink_->temp, ec);
  return reason;
}

void FileDownload::Finish(const std::string& reason) {
  if (hook_) {
    Engine::Current().RemoveFrameHook(hook_);
    hook_ = 0;
  }
  if (!reason.empty()) SetOutcome(Result::ConnectionError, responseCode(), reason);
  CompleteRequest();
}

void FileDownload::OnTransferDone() {
  if (result() != Result::Success) {
    // The stream was cut on purpose: say why instead of curl's write error,
    // unless the server had answered with an error page.
    if (responseCode() >= 400)
      SetOutcome(Result::ProtocolError, responseCode(),
                 statusLine().empty() ? fmt::format("HTTP error {}", responseCode()) : statusLine());
    else if (!failure_.empty())
      SetOutcome(Result::ConnectionError, responseCode(), failure_);
    // A transfer cut short keeps what arrived for the next attempt, unless
    // the bytes themselves were refused.
    if (resume_ && failure_.empty() && responseCode() != 416) {
      PostBlock();
      DownloadWriter::Instance().Post([sink = sink_] {
        sink->keep = true;
        sink->cancelled = true;
        sink->Close();
      });
      posted_ = finishing_ = true;
      verify_ = false;
      EnsureHook();
      return;
    }
    if (!posted_) {
      Cancel();
      CompleteRequest();
      return;
    }
    // Report the failure once the writer has removed the temporary file.
    sink_->cancelled = true;
    DownloadWriter::Instance().Post([sink = sink_] { sink->Close(); });
    finishing_ = true;
    verify_ = false;
    EnsureHook();
    return;
  }
  // A local body (file:// content) arrives whole.
  if (gathered_ == 0 && !bytes().empty()) {
    std::string body = TakeBody();
    if (static_cast<int64_t>(body.size()) > SizeLimit()) {
      Cancel();
      Finish(fmt::format("{} is larger than its listed size {}", FileNameForMessage(), size_));
      return;
    }
    gathered_ = static_cast<int64_t>(body.size());
    block_ = std::move(body);
  }
  // A continued file is hashed from its start: that read is the writer's.
  if (!posted_ && block_.size() <= kInlineSize && sink_->appendFrom == 0) {
    // Nothing went to the writer (whose queued work on the same temporary
    // name would otherwise race this write): finish here.
    sink_->Write(block_);
    sink_->Close();
    Finish(Verify());
    return;
  }
  PostBlock();
  EnsureHook();
  finishing_ = true;
  DownloadWriter::Instance().Post([sink = sink_] { sink->Close(); });
}

}  // namespace engine
