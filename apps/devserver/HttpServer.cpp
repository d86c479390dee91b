#include "apps/devserver/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace devserver {

const char* StatusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

namespace {

bool SendAll(int socket, const char* data, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of SIGPIPE, which by
    // default ends the process. A send may take only part of the data, hence the loop.
    ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Parses the head of a request; false for a malformed one.
bool ParseHead(const std::string& head, HttpRequest* request) {
  size_t lineEnd = head.find("\r\n");
  std::string first = head.substr(0, lineEnd);
  // The target is what lies between the first and the last space, so a line with fewer than two
  // spaces is malformed.
  size_t a = first.find(' '), b = first.rfind(' ');
  if (a == std::string::npos || b == a) return false;
  request->method = first.substr(0, a);
  request->target = first.substr(a + 1, b - a - 1);
  std::string version = first.substr(b + 1);
  size_t q = request->target.find('?');
  // The query is cut off before decoding, so an encoded "%3F" stays part of the path.
  request->path = PercentDecode(request->target.substr(0, q));
  request->query = q == std::string::npos ? "" : request->target.substr(q + 1);
  if (request->path.empty() || request->path[0] != '/') return false;
  size_t pos = lineEnd + 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(pos, end - pos);
    pos = end + 2;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    request->headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
  }
  std::string connection = Lower(request->headers["connection"]);
  request->keepAlive = version == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";
  return true;
}

}  // namespace

HttpServer::HttpServer() {
  if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
}

HttpServer::~HttpServer() {
  Stop();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  if (listen_ >= 0) ::close(listen_);
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
}

// Connection threads read this list without a lock, so it must be complete before Run.
void HttpServer::AddEndpoint(std::unique_ptr<Endpoint> endpoint) { endpoints_.push_back(std::move(endpoint)); }

bool HttpServer::Listen(int port, std::string* error) {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 64) != 0) {
    *error = std::string("cannot listen on 127.0.0.1:") + std::to_string(port) + ": " + std::strerror(errno);
    return false;
  }
  // With port 0 the system picks a free port, so the real number is read back.
  socklen_t len = sizeof addr;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  return true;
}

void HttpServer::Stop() {
  if (stopping_.exchange(true)) return;
  // Only async-signal-safe work here: the accept loop does the rest.
  if (wake_[1] >= 0) {
    char c = 0;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
  }
}

void HttpServer::Run() {
  while (!stopping_) {
    pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents) break;
    if (!(fds[0].revents & POLLIN)) continue;
    int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(mutex_);
    sockets_.insert(client);
    threads_.emplace_back([this, client] { Serve(client); });
  }
  // Also covers leaving the loop on a poll error, when Stop was not called. It is set before the
  // lock is taken, so a thread in Sleep either sees it or is already waiting for the notification.
  stopping_ = true;
  {
    std::lock_guard lock(mutex_);
    // shutdown makes blocked recv and send calls return while the descriptor stays with its
    // thread, which closes it. The lock must be free again before the joins, because Serve takes
    // it on its way out.
    for (int s : sockets_) ::shutdown(s, SHUT_RDWR);
  }
  stopped_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

// True when the full time passed, false as soon as the server is stopping.
bool HttpServer::Sleep(double seconds) {
  std::unique_lock lock(mutex_);
  return !stopped_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_.load(); });
}

// The longest matching prefix wins: with "/" and "/417/", the path "/417/check.now" goes to the
// second. Null when none matches.
Endpoint* HttpServer::Route(const std::string& path) const {
  Endpoint* best = nullptr;
  for (const auto& e : endpoints_)
    if (path.compare(0, e->prefix().size(), e->prefix()) == 0 && (!best || e->prefix().size() > best->prefix().size()))
      best = e.get();
  return best;
}

void HttpServer::Serve(int socket) {
  std::string buffer;
  char chunk[8192];
  bool open = true;
  bool keep = false;  // the socket was handed to an endpoint
  while (open && !stopping_) {
    size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || buffer.size() > 64 * 1024) {
        open = false;
        break;
      }
      buffer.append(chunk, static_cast<size_t>(n));
    }
    if (!open) break;
    HttpRequest request;
    bool ok = ParseHead(buffer.substr(0, headEnd), &request);
    buffer.erase(0, headEnd + 4);
    // Request bodies are not used; skip one when announced.
    size_t length = ok && request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
    while (buffer.size() < length) {
      ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      buffer.append(chunk, static_cast<size_t>(n));
    }
    buffer.erase(0, std::min(length, buffer.size()));
    if (!ok) {
      std::string bad = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      SendAll(socket, bad.data(), bad.size());
      break;
    }
    Endpoint* endpoint = Route(request.path);
    if (endpoint && endpoint->TakeOver(request, socket)) {
      keep = true;
      break;
    }
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    int64_t sent = 0;
    open = Answer(socket, request, &status, &sent) && request.keepAlive;
    LogAccess(request, status, sent, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::lock_guard lock(mutex_);
  sockets_.erase(socket);
  if (!keep) ::close(socket);
}

void HttpServer::LogAccess(const HttpRequest& request, int status, int64_t sent, double seconds) {
  if (!accessLog_) return;
  std::string answer = status ? std::to_string(status) : "drop";
  // One call per line, so lines of concurrent connections never interleave.
  std::fprintf(accessLog_, "%s %s %s %lld %.2fms\n", request.method.c_str(), request.target.c_str(), answer.c_str(),
               static_cast<long long>(sent), seconds * 1000);
  std::fflush(accessLog_);
}

bool HttpServer::Answer(int socket, const HttpRequest& request, int* status, int64_t* sentOut) {
  std::optional<Fault> fault = faults_.Match(request.path);
  if (fault && fault->kind == Fault::Kind::Drop) return false;
  if (fault && fault->kind == Fault::Kind::Delay && !Sleep(static_cast<double>(fault->value) / 1000.0)) return false;
  HttpResponse response;
  if (fault && fault->kind == Fault::Kind::Status) {
    response.status = static_cast<int>(fault->value);
    response.contentType = "text/plain";
    response.body = std::string(StatusText(response.status)) + "\n";
  } else if (Endpoint* endpoint = Route(request.path)) {
    response = endpoint->Serve(request);
  } else {
    response.status = 404;
    response.contentType = "text/plain";
    response.body = "Not Found\n";
  }
  int64_t size = response.file.empty() ? static_cast<int64_t>(response.body.size()) : response.fileSize;
  // "Range: bytes=N-" on a file continues it from byte N (what resuming
  // clients ask); any other range gets the whole file.
  int64_t offset = 0;
  std::string range;
  auto asked = request.headers.find("range");
  if (response.status == 200 && !response.file.empty() && asked != request.headers.end() &&
      asked->second.rfind("bytes=", 0) == 0 && asked->second.back() == '-') {
    char* end = nullptr;
    long long from = std::strtoll(asked->second.c_str() + 6, &end, 10);
    if (end && *end == '-' && from > 0 && from < size) {
      offset = from;
      range = "\r\nContent-Range: bytes " + std::to_string(from) + "-" + std::to_string(size - 1) + "/" +
              std::to_string(size);
      response.status = 206;
      size -= from;
    }
  }
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + StatusText(response.status) +
                     "\r\nContent-Type: " + response.contentType + range +
                     "\r\nContent-Length: " + std::to_string(size) +
                     (request.keepAlive ? "\r\n" : "\r\nConnection: close\r\n") + "\r\n";
  *status = response.status;
  if (!SendAll(socket, head.data(), head.size())) return false;
  if (request.method == "HEAD") return true;
  if (fault && fault->kind == Fault::Kind::Stall && !Sleep(static_cast<double>(fault->value))) return false;
  int64_t limit = fault && fault->kind == Fault::Kind::Truncate ? std::min(fault->value, size) : size;
  bool corrupt = fault && fault->kind == Fault::Kind::Corrupt;

  int64_t& sent = *sentOut;
  auto send = [&](char* data, size_t n) {
    if (corrupt)
      for (size_t i = 0; i < n; ++i)
        if ((sent + static_cast<int64_t>(i)) % 512 == 0) data[i] = static_cast<char>(data[i] ^ 0x5a);
    n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), limit - sent));
    if (!SendAll(socket, data, n)) return false;
    sent += static_cast<int64_t>(n);
    return true;
  };
  if (response.file.empty()) {
    if (!send(response.body.data(), response.body.size())) return false;
  } else {
    int fd = ::open(response.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (offset > 0 && ::lseek(fd, offset, SEEK_SET) != offset) {
      ::close(fd);
      return false;
    }
    static thread_local std::vector<char> block(256 * 1024);
    while (sent < limit) {
      ssize_t n = ::read(fd, block.data(), block.size());
      if (n <= 0 || !send(block.data(), static_cast<size_t>(n))) break;
    }
    ::close(fd);
  }
  // A truncated body ends the connection so the client sees it short.
  return sent == size;
}

}  // namespace devserver
