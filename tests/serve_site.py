#!/usr/bin/env python3
"""The web site served as a static host that is set up well serves it: each file's precompressed
copy (FILE.br, else FILE.gz) when the browser accepts it, with Content-Encoding and
Vary: Accept-Encoding; application/wasm for the program; Cache-Control: no-cache, so that every
load asks whether a file changed (and gets 304 Not Modified when it hasn't).

usage: serve_site.py SITE [--port PORT] [--host HOST]

Prints the address it serves, then serves until stopped. Also a module: serve(folder) starts it
on a free port in a thread of its own and returns the server, whose `requests` lists the path of
every request and which answers none while `unreachable` is set.
"""

import argparse
import email.utils
import http.server
import mimetypes
import os
import sys
import threading
import urllib.parse

TYPES = {".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
         ".js": "text/javascript", ".css": "text/css", ".html": "text/html; charset=utf-8",
         ".svg": "image/svg+xml", ".png": "image/png", ".json": "application/json"}
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


class Handler(http.server.BaseHTTPRequestHandler):
    folder = "."
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def answer(self, body):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        self.server.requests.append(path)
        if self.server.unreachable:  # (for tests) as a host gone: the connection closed unanswered
            self.close_connection = True
            return
        if path.endswith("/"):
            path += "index.html"
        name = os.path.normpath(os.path.join(self.folder, path.lstrip("/")))
        if not name.startswith(os.path.abspath(self.folder) + os.sep) or not os.path.isfile(name):
            self.send_error(404)
            return
        accepted = [a.split(";")[0].strip()
                    for a in self.headers.get("Accept-Encoding", "").split(",")]
        chosen, encoding = name, None
        for coding, suffix in ENCODINGS:
            if coding in accepted and os.path.isfile(name + suffix):
                chosen, encoding = name + suffix, coding
                break
        stat = os.stat(chosen)
        modified = email.utils.formatdate(int(stat.st_mtime), usegmt=True)
        tag = '"%x-%x%s"' % (int(stat.st_mtime), stat.st_size, "-" + encoding if encoding else "")
        kind = TYPES.get(os.path.splitext(name)[1]) or mimetypes.guess_type(name)[0] \
            or "application/octet-stream"
        fresh = self.headers.get("If-None-Match") == tag
        self.send_response(304 if fresh else 200)
        self.send_header("Content-Type", kind)
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", modified)
        self.send_header("Vary", "Accept-Encoding")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if fresh:
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        if body:
            with open(chosen, "rb") as f:
                self.wfile.write(f.read())


def serve(folder, host="127.0.0.1", port=0):
    handler = type("SiteHandler", (Handler,), {"folder": os.path.abspath(folder)})
    server = http.server.ThreadingHTTPServer((host, port), handler)
    server.daemon_threads = True
    server.requests = []  # the path of every request, in order
    server.unreachable = False
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--host", default="127.0.0.1")
    args = parser.parse_args()
    server = serve(args.site, args.host, args.port)
    print("serving %s at http://%s:%d/" % (args.site, args.host, server.server_address[1]),
          flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
