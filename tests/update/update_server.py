#!/usr/bin/env python3
"""A small HTTP(S) server on 127.0.0.1 for the update tests.

Each request path is looked up in a routes file (JSON, read again for every
request, so a test may change it between steps):

  { "/path": { "status": 200, "body": "text", "file": "path to a file",
               "by_key": { "APP_KEY": "answer text" },
               "length": "omit" | N, "send": N, "stall": true,
               "stall_after": N } }

body/file/by_key give the content (by_key picks by the app_key of a form
body). "length" omits the Content-Length header or announces N bytes;
"send" sends only the first N bytes and closes; "stall" never answers;
"stall_after" sends the headers and N bytes, then waits without closing.
Every request is appended to the log file as one JSON line: method, path,
headers, body as hex. The chosen port is written to the port file. The
server stops by itself after --lifetime seconds.
"""
import argparse
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

STALL_SECONDS = 120


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def _route(self):
        with open(self.server.routes_path) as f:
            routes = json.load(f)
        return routes.get(urllib.parse.urlsplit(self.path).path)

    def _record(self, body):
        entry = {"method": self.command, "path": self.path,
                 "headers": [[k, v] for k, v in self.headers.items()],
                 "body": body.hex()}
        with self.server.log_lock, open(self.server.log_path, "a") as f:
            f.write(json.dumps(entry) + "\n")

    def _content(self, route, body):
        if "by_key" in route:
            form = urllib.parse.parse_qs(body.rstrip(b"\0").decode("latin-1"))
            key = form.get("app_key", [""])[0]
            return route["by_key"].get(key, "").encode()
        if "file" in route:
            with open(route["file"], "rb") as f:
                return f.read()
        return route.get("body", "").encode()

    def _stall(self):
        end = time.time() + STALL_SECONDS
        while time.time() < end and not self.server.stopping:
            time.sleep(0.05)

    def _answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        self._record(body)
        route = self._route()
        if route is None:
            route = {"status": 404, "body": "<html>not found</html>"}
        if route.get("stall"):
            self._stall()
            self.close_connection = True
            return
        content = self._content(route, body)
        self.send_response(route.get("status", 200))
        announced = route.get("length", len(content))
        if announced != "omit":
            self.send_header("Content-Length", str(announced))
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        if self.command == "HEAD":
            return
        if "stall_after" in route:
            self.wfile.write(content[: route["stall_after"]])
            self.wfile.flush()
            self._stall()
            return
        self.wfile.write(content[: route.get("send", len(content))])

    do_GET = _answer
    do_POST = _answer
    do_HEAD = _answer


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--routes", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--port-file", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--lifetime", type=float, default=300)
    a = p.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.routes_path, server.log_path = a.routes, a.log
    server.log_lock = threading.Lock()
    server.stopping = False
    if a.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(a.cert, a.key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    tmp = a.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(tmp, a.port_file)

    def stop_later():
        time.sleep(a.lifetime)
        server.stopping = True
        server.shutdown()

    threading.Thread(target=stop_later, daemon=True).start()
    server.serve_forever(poll_interval=0.1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
