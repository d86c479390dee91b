#pragma once
// An HTTP/1.1 request as the dev server reads it, and the response an
// endpoint gives back (a body in memory or a file streamed from disk).

#include <cstdint>
#include <map>
#include <string>

namespace devserver {

struct HttpRequest {
  std::string method;
  std::string target;  // as sent, query included
  std::string path;    // percent-decoded, without the query
  std::string query;
  std::map<std::string, std::string> headers;  // names lower case
  bool keepAlive = true;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/octet-stream";
  std::string body;  // used when file is empty
  std::string file;  // a file to stream instead of body
  int64_t fileSize = 0;
};

const char* StatusText(int status);

}  // namespace devserver
