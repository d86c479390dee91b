#pragma once
// BundleWebRequest: a web request whose response is a bundle.
//
// With a content hash, the hash-keyed bundle cache serves the bundle when it
// holds it; otherwise the bundle is fetched, and stored in the cache when its
// bytes have that hash (a bundle that does not is still opened, from memory,
// and a warning logged). Bundles named by a plain "file://" URL are opened where
// they lie. A non-zero CRC is checked against the bytes' CRC-32; a mismatch, a
// damaged bundle or a bundle whose name is already open ends the request as a
// data processing error without a bundle.
//
// The bundle stays the request's until TakeBundle; a bundle nobody took is
// unloaded with its request. Reading, checking, caching and parsing run on the
// background thread; the bundle object is created on the main thread.

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Hash128.h"
#include "engine/web/WebRequest.h"

#include <memory>
#include <string>

namespace engine {

class BundleWebRequest final : public WebRequest {
 public:
  static std::unique_ptr<BundleWebRequest> Get(std::string url, Hash128 hash = {}, uint32_t crc = 0);
  BundleWebRequest(std::string url, Hash128 hash, uint32_t crc);
  ~BundleWebRequest() override;

  const Hash128& hash() const { return hash_; }
  uint32_t crc() const { return crc_; }
  // Whether the bundle came from the bundle cache.
  bool fromCache() const { return fromCache_; }
  // The bundle, while the request still holds it.
  AssetBundle* bundle() const { return taken_ ? nullptr : bundle_.get(); }
  // Hands the bundle to the caller (empty when there is none or it was taken).
  Ref<AssetBundle> TakeBundle();

 protected:
  void Start() override;
  void OnTransferDone() override;
  void OnAbort() override;

 private:
  struct Job;
  // Runs the job's file work in the background, then finishes on the main thread.
  void Run(std::shared_ptr<Job> job);
  void Deliver(Job& job);

  Hash128 hash_;
  uint32_t crc_;
  std::shared_ptr<Job> job_;
  Ref<AssetBundle> bundle_;
  bool taken_ = false;
  bool fromCache_ = false;
};

}  // namespace engine
