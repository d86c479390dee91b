#pragma once
// Serves the files of a folder below a path prefix: "/417/check.now" from the
// check folder, "/Android_files.txt" and "/v2/name@md5" from the content
// folder. A path that is not a plain file inside the folder answers 404.

#include "apps/devserver/Endpoint.h"

namespace devserver {

class FolderEndpoint : public Endpoint {
 public:
  FolderEndpoint(std::string prefix, std::string folder);
  const std::string& prefix() const override { return prefix_; }
  HttpResponse Serve(const HttpRequest& request) override;

 private:
  std::string prefix_;
  std::string folder_;
};

}  // namespace devserver
