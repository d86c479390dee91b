/*
 * Obtains a bundle from a local file, the cache or a download, and finishes the request with an
 * opened AssetBundle or an error. Start picks the source; the first two go straight to Run, while
 * a download passes through StartTransfer and OnTransferDone first. Run posts the job's Work to
 * the background and then hands the outcome to Deliver, which creates the bundle or, after a
 * damaged cache entry, falls back to a transfer. The destructor and OnAbort cut the job loose by
 * clearing its owner.
 */
#include "engine/assets/BundleWebRequest.h"

#include "engine/assets/BundleCache.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/PackageArchive.h"
#include "engine/web/TransferDriver.h"

#include <fmt/format.h>

namespace engine {

// Carries copies of what the background work needs, so Work can run on after the request is gone.
// Work never touches owner; the completion callback tests it to learn whether anyone still wants
// the result.
struct BundleWebRequest::Job {
  enum class Source { LocalFile, Cache, Download };
  Job(Source s, BundleWebRequest* o, std::string u, Hash128 h, uint32_t c)
      : source(s), owner(o), url(std::move(u)), hash(h), crc(c), cache(BundleCache::Default()) {}

  Source source;
  BundleWebRequest* owner;
  std::string url;
  std::string path;   // the local file or the cache entry
  std::string bytes;  // a download
  Hash128 hash;
  uint32_t crc;
  BundleCache cache;

  std::shared_ptr<const BundleFile> file;
  Result failure = Result::Success;
  std::string error;
  std::string warning;
  bool cacheDamaged = false;

  bool CrcMismatch(std::string_view data) {
    // Zero means that no checksum was asked for.
    if (crc == 0) return false;
    uint32_t actual = Crc32(data);
    if (actual == crc) return false;
    failure = Result::DataProcessingError;
    error = fmt::format("CRC mismatch for {}: expected {}, got {}", url, crc, actual);
    return true;
  }

  void Open(std::shared_ptr<const BundleFile> opened, const std::string& why) {
    if (opened) {
      file = std::move(opened);
    } else {
      failure = Result::DataProcessingError;
      error = fmt::format("The bundle at {} is damaged: {}", url, why);
    }
  }

  // Background thread.
  void Work() {
    std::string why;
    switch (source) {
      case Source::LocalFile: {
        if (!fs::Exists(path)) {
          failure = Result::ConnectionError;
          error = "Cannot read " + url;
          return;
        }
        // The whole file is read here just for the checksum, so the read is skipped when there is
        // none to compare.
        if (crc != 0) {
          auto data = fs::ReadFile(path);
          if (!data) {
            failure = Result::ConnectionError;
            error = "Cannot read " + url;
            return;
          }
          if (CrcMismatch(*data)) return;
        }
        auto opened = BundleFile::Open(path, &why);
        Open(std::move(opened), why);
        return;
      }
      case Source::Cache: {
        file = BundleFile::Open(path, &why);
        if (!file) {
          // Removing the entry keeps later requests from hitting it again. failure stays at
          // Success, and cacheDamaged alone tells Deliver to download instead.
          cache.Remove(hash);
          cacheDamaged = true;
          warning = fmt::format("Bundle cache: dropped the damaged entry {} ({})", hash.ToString(), why);
        }
        return;
      }
      case Source::Download: {
        if (CrcMismatch(bytes)) return;
        if (hash.isValid()) {
          std::string storeError;
          // Store takes a view, so bytes is still whole if storing fails and the bundle can be
          // opened from memory below. A cache problem then costs a warning, not the request.
          if (cache.Store(hash, bytes, &storeError)) {
            auto opened = BundleFile::Open(path, &why);
            Open(std::move(opened), why);
            return;
          }
          warning = fmt::format("Bundle cache: {} not cached: {}", url, storeError);
        }
        auto opened = BundleFile::FromBytes(std::move(bytes), &why);
        Open(std::move(opened), why);
        return;
      }
    }
  }
};

std::unique_ptr<BundleWebRequest> BundleWebRequest::Get(std::string url, Hash128 hash, uint32_t crc) {
  return std::make_unique<BundleWebRequest>(std::move(url), hash, crc);
}

BundleWebRequest::BundleWebRequest(std::string url, Hash128 hash, uint32_t crc)
    : WebRequest(std::move(url)), hash_(hash), crc_(crc) {}

BundleWebRequest::~BundleWebRequest() {
  if (job_) job_->owner = nullptr;
  if (!taken_)
    if (AssetBundle* b = bundle_.get()) b->Unload(true);
}

Ref<AssetBundle> BundleWebRequest::TakeBundle() {
  if (taken_) return {};
  taken_ = true;
  return bundle_;
}

void BundleWebRequest::Start() {
  const std::string& u = url();
  constexpr std::string_view kFile = "file://";
  auto job = std::make_shared<Job>(Job::Source::Download, this, u, hash_, crc_);
  if (fs::StartsWith(u, kFile) && !SplitArchivePath(u, nullptr, nullptr)) {
    job->source = Job::Source::LocalFile;
    job->path = u.substr(kFile.size());
    Run(std::move(job));
  } else if (job->cache.Contains(hash_)) {
    // Contains is false for an all-zero hash, so a request without a hash does not take this
    // branch.
    job->source = Job::Source::Cache;
    job->path = job->cache.PathFor(hash_);
    fromCache_ = true;
    Run(std::move(job));
  } else {
    // The job made above is dropped here; OnTransferDone builds a new one around the received
    // body.
    StartTransfer();
  }
}

void BundleWebRequest::OnTransferDone() {
  if (result() != Result::Success) {
    CompleteRequest();
    return;
  }
  auto job = std::make_shared<Job>(Job::Source::Download, this, url(), hash_, crc_);
  job->bytes = TakeBody();
  // Work uses this path only after a successful Store, so it does no harm when there is no hash.
  job->path = job->cache.PathFor(hash_);
  Run(std::move(job));
}

void BundleWebRequest::Run(std::shared_ptr<Job> job) {
  // Set before posting so that the destructor and OnAbort can reach the job. The two lambdas hold
  // their own references and keep it alive.
  job_ = job;
  TransferDriver::Get()->Post([job] { job->Work(); },
                              [job] {
                                if (BundleWebRequest* owner = job->owner) owner->Deliver(*job);
                              });
}

void BundleWebRequest::Deliver(Job& job) {
  // The completion callback still holds the job, so the reference stays valid after this reset.
  job_.reset();
  if (!job.warning.empty()) Log::Warning(job.warning);
  // Has to come before the failure test: a damaged cache entry leaves failure at Success with no
  // file to open.
  if (job.cacheDamaged) {
    fromCache_ = false;
    StartTransfer();
    return;
  }
  // Local files and cache hits have no HTTP response, so they report 200, or 0 below when the file
  // could not be read.
  long code = job.source == Job::Source::Download ? responseCode() : 200;
  if (job.failure != Result::Success) {
    Finish(job.failure, job.failure == Result::ConnectionError ? 0 : code, job.error);
    return;
  }
  std::string error;
  AssetBundle* opened = AssetBundle::Open(std::move(job.file), &error);
  if (!opened) {
    Finish(Result::DataProcessingError, code, fmt::format("Cannot open the bundle at {}: {}", url(), error));
    return;
  }
  bundle_ = Ref<AssetBundle>(opened);
  Finish(Result::Success, code, {});
}

void BundleWebRequest::OnAbort() {
  if (job_) {
    job_->owner = nullptr;
    job_.reset();
  }
}

}  // namespace engine
