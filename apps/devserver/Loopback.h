#pragma once
// Opening a listening socket on 127.0.0.1, as every server here does.

#include <boost/asio/ip/tcp.hpp>

#include <cstdint>

namespace devserver {

// Binds acceptor to 127.0.0.1:port (0: any free port) and listens; returns the
// port it got. Throws boost::system::system_error when the port is taken.
inline int ListenOnLoopback(boost::asio::ip::tcp::acceptor& acceptor, int port) {
  boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port));
  acceptor.open(endpoint.protocol());
  acceptor.set_option(boost::asio::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen();
  return acceptor.local_endpoint().port();
}

}  // namespace devserver
