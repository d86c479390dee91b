#pragma once
// One service of the dev server, chosen by path prefix. The check and content
// servers answer plain requests; a later endpoint (the game WebSocket) may take
// the connection over by returning true from TakeOver.

#include "apps/devserver/HttpMessage.h"

#include <string>

namespace devserver {

class Endpoint {
 public:
  virtual ~Endpoint() = default;
  // The path prefix this endpoint serves ("/417/").
  virtual const std::string& prefix() const = 0;
  virtual HttpResponse Serve(const HttpRequest& request) = 0;
  // Whether the endpoint kept the connection (an upgrade); the server then
  // forgets the socket. The default keeps answering plain requests.
  virtual bool TakeOver(const HttpRequest& request, int socket) { return false; }
};

}  // namespace devserver
