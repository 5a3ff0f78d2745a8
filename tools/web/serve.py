#!/usr/bin/env python3
"""Serves a built web folder on 127.0.0.1 for trying the browser build.

    python3 tools/web/serve.py [FOLDER] [--port N]     (default: build/web, port 8080; 0 picks one)

Text, programs and the content package go out gzip-compressed to browsers that take it
(compressed once per file version and kept in memory). Every answer carries an ETag and a
Last-Modified, and a request that names the copy it holds gets 304 Not Modified, so the offline
cache of the page (web/service-worker.js) checks what the page already fetched without fetching
it again.
"""
import argparse
import email.utils
import functools
import gzip
import hashlib
import http.server
import os
import sys
import threading

# Worth compressing: pictures and sounds are compressed already.
COMPRESSED = {".html", ".js", ".wasm", ".data", ".css", ".webmanifest", ".json", ".txt", ".svg"}


class Handler(http.server.SimpleHTTPRequestHandler):
    # 1.1: kept-alive connections, and browsers check a cached copy by its ETag only then.
    protocol_version = "HTTP/1.1"
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
    }
    # (path, size, mtime) -> (etag, gzip bytes or None)
    versions = {}
    versions_lock = threading.Lock()

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def version(self, path, stat, compress):
        key = (path, stat.st_size, stat.st_mtime_ns, compress)
        with self.versions_lock:
            if key in self.versions:
                return self.versions[key]
        with open(path, "rb") as f:
            body = f.read()
        etag = '"' + hashlib.sha1(body).hexdigest()[:16] + ('-gz"' if compress else '"')
        packed = gzip.compress(body, compresslevel=9, mtime=0) if compress else None
        with self.versions_lock:
            self.versions[key] = (etag, packed)
        return etag, packed

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            index = os.path.join(path, "index.html")
            if not self.path.split("?", 1)[0].endswith("/") or not os.path.isfile(index):
                return super().send_head()
            path = index
        if not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        stat = os.stat(path)
        accepts = self.headers.get("Accept-Encoding", "")
        compress = (os.path.splitext(path)[1] in COMPRESSED and
                    any(p.split(";")[0].strip() == "gzip" for p in accepts.split(",")))
        etag, packed = self.version(path, stat, compress)
        wanted = self.headers.get("If-None-Match")
        since = self.headers.get("If-Modified-Since")
        unchanged = wanted is not None and etag in [t.strip() for t in wanted.split(",")]
        if wanted is None and since:
            try:
                unchanged = int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError, IndexError, OverflowError):
                unchanged = False
        if unchanged:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_header("Vary", "Accept-Encoding")
        if packed is not None:
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(packed)))
            self.end_headers()
            self._body = packed
            return None
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        return open(path, "rb")

    def do_GET(self):
        self._body = None
        f = self.send_head()
        if self._body is not None:
            self.wfile.write(self._body)
        elif f:
            try:
                self.copyfile(f, self.wfile)
            finally:
                f.close()

    def do_HEAD(self):
        self._body = None
        f = self.send_head()
        if f:
            f.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default="build/web")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit(f"serve: no index.html in {args.folder}; build it first with `make web`")
    handler = functools.partial(Handler, directory=args.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    port = server.server_address[1]
    print(f"Brightwick is served at http://127.0.0.1:{port}/ (the content gallery at "
          f"/gallery.html; Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
