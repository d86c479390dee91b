/*
 * Maps a request path below a prefix to a regular file under one folder and returns its name and
 * size, leaving the reading and sending to the caller.
 */
#include "apps/devserver/FolderEndpoint.h"

#include <filesystem>

namespace devserver {

namespace stdfs = std::filesystem;

FolderEndpoint::FolderEndpoint(std::string prefix, std::string folder)
    : prefix_(std::move(prefix)), folder_(stdfs::weakly_canonical(folder).string()) {}

HttpResponse FolderEndpoint::Serve(const HttpRequest& request) {
  HttpResponse response;
  std::string relative = request.path.substr(prefix_.size());
  std::error_code ec;
  // Links and ".." are resolved before the comparison with the folder, and the "/" test keeps
  // "/data/check2" from counting as inside "/data/check".
  stdfs::path full = stdfs::weakly_canonical(stdfs::path(folder_) / relative, ec);
  std::string fullText = full.string();
  bool inside = !ec && fullText.size() > folder_.size() && fullText.compare(0, folder_.size(), folder_) == 0 &&
                fullText[folder_.size()] == '/';
  if (!inside || !stdfs::is_regular_file(full, ec) || (request.method != "GET" && request.method != "HEAD")) {
    // 405 is for paths inside the folder, whether or not the file exists.
    response.status = inside && request.method != "GET" && request.method != "HEAD" ? 405 : 404;
    response.contentType = "text/plain";
    response.body = std::string(StatusText(response.status)) + "\n";
    return response;
  }
  response.file = fullText;
  response.fileSize = static_cast<int64_t>(stdfs::file_size(full, ec));
  if (full.extension() == ".txt" || full.extension() == ".now") response.contentType = "text/plain; charset=utf-8";
  return response;
}

}  // namespace devserver
