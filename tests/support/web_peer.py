#!/usr/bin/env python3
"""HTTP peer for the web request tests: status codes, stalls, dropped
connections, headers, cookies and compressed bodies. Binds 127.0.0.1 on a
free port and prints "PORT <n>" first; afterwards one line per notable event ("closed /stall-headers")
so a test can see what the client did to the connection."""
import gzip
import json
import select
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

lock = threading.Lock()


def event(text):
    with lock:
        print(text, flush=True)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body=b"", headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def start_partial(self, body):
        """Promises 1000 bytes and sends only body."""
        self.send_response(200)
        self.send_header("Content-Length", "1000")
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def wait_for_close(self, seconds=30):
        """Blocks until the client closes the connection (or time runs out)."""
        deadline = time.time() + seconds
        sock = self.connection
        while time.time() < deadline:
            readable, _, _ = select.select([sock], [], [], 0.05)
            if readable:
                try:
                    if not sock.recv(1, socket.MSG_PEEK):
                        return True
                except OSError:
                    return True
        return False

    def do_GET(self):
        url = urlparse(self.path)
        parts = url.path.strip("/").split("/")
        query = parse_qs(url.query)
        route = parts[0]
        if route == "status":
            code = int(parts[1])
            self.reply(code, ("status %d" % code).encode())
        elif route == "headers":
            body = json.dumps({k.lower(): v for k, v in self.headers.items()}).encode()
            self.reply(200, body, [("Content-Type", "application/json")])
        elif route == "cookies" and parts[1:] == ["twice"]:
            # Two paths, so a cookie store keeps both, in this order.
            self.reply(200, b"cookies", [("Set-Cookie", "SESSION=first; Path=/"),
                                         ("Set-Cookie", "SESSION=second; Path=/cookies")])
        elif route == "cookies":
            self.reply(200, b"cookies", [("Set-Cookie", "SESSION=abc123; Path=/"),
                                         ("Set-Cookie", "theme=dark; Path=/; HttpOnly"),
                                         ("X-Peer", "web_peer")])
        elif route == "redirect":
            self.reply(302, b"", [("Location", query.get("to", ["/status/200"])[0])])
        elif route == "bytes":
            n = int(parts[1])
            self.reply(200, bytes(i % 251 for i in range(n)))
        elif route in ("gzip", "gzip-cut"):
            # gzip-cut: the compressed body loses its last third, and the
            # length header says what was sent.
            n = int(parts[1])
            body = gzip.compress(bytes(i % 251 for i in range(n)))
            if route == "gzip-cut":
                body = body[: len(body) * 2 // 3]
            self.reply(200, body, [("Content-Encoding", "gzip")])
        elif route == "stall-headers":
            event("open /stall-headers")
            if self.wait_for_close():
                event("closed /stall-headers")
            self.close_connection = True
        elif route == "stall-body":
            self.start_partial(b"x" * 10)
            event("open /stall-body")
            if self.wait_for_close():
                event("closed /stall-body")
            self.close_connection = True
        elif route == "trickle":
            # A byte every tenth of a second: alive, but far too slow.
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            try:
                for _ in range(300):
                    self.wfile.write(b"t")
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                event("closed /trickle")
            self.close_connection = True
        elif route == "drop":
            event("drop /drop")
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif route == "drop-mid":
            self.start_partial(b"y" * 100)
            event("drop /drop-mid")
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        else:
            self.reply(404, b"no such route")


class Server(ThreadingHTTPServer):
    # With the default backlog of 5, a test opening more connections at once
    # has the extra handshakes dropped and retried by the kernel a second later.
    request_queue_size = 64


def main():
    server = Server(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.05)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
