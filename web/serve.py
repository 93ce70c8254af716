#!/usr/bin/env python3
"""Serves the built page (build/web) to this machine, as a web host would.

    python3 web/serve.py FOLDER PORT

A file with a compressed copy beside it (FILE.br, FILE.gz, as web/pack.js
writes them) goes out as that copy to a browser that says it takes it
(Accept-Encoding), brotli first, with the original's type; a copy older
than its original is stale and not used. Every answer is revalidated
(no-cache), so a new build reaches the browser on its next visit; the
offline worker (sw.js) decides what the game itself loads. It listens on
127.0.0.1 only and serves only files inside FOLDER.
"""

import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
}
ENCODINGS = ((".br", "br"), (".gz", "gzip"))


def accepted(header):
    """The encodings a browser's Accept-Encoding takes (q=0 means no)."""
    taken = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        if params.strip().replace(" ", "") in ("q=0", "q=0.0", "q=0.00", "q=0.000"):
            continue
        if name:
            taken.add(name.strip().lower())
    return taken


class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        root = os.path.realpath(self.directory)
        real = os.path.realpath(path)
        if not real.startswith(root + os.sep) or not os.path.isfile(real):
            self.send_error(404)
            return None
        # The compressed copies themselves are not addresses of their own.
        if real.endswith((".br", ".gz")):
            self.send_error(404)
            return None
        body, encoding = real, None
        taken = accepted(self.headers.get("Accept-Encoding"))
        for suffix, name in ENCODINGS:
            copy = real + suffix
            if name in taken and os.path.isfile(copy) and os.path.getmtime(copy) >= os.path.getmtime(real):
                body, encoding = copy, name
                break
        stat = os.stat(body)
        modified = self.date_time_string(int(os.path.getmtime(real)))
        if self.headers.get("If-Modified-Since") == modified:
            self.send_response(304)
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        handle = open(body, "rb")
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(real)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", modified)
        self.send_header("Vary", "Accept-Encoding")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        return handle


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: serve.py FOLDER PORT")
    folder, port = sys.argv[1], sys.argv[2]
    if not port.isdigit() or not 0 < int(port) < 65536:
        sys.exit(f"serve.py: the port must be a number from 1 to 65535, not {port!r}")
    if not os.path.isfile(os.path.join(folder, "index.html")):
        sys.exit(f"serve.py: {folder} holds no built page (index.html); build it first")

    def handler(*args, **kwargs):
        return Handler(*args, directory=folder, **kwargs)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(port)), handler)
    print(f"web: serving {folder} on http://127.0.0.1:{port}/ (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
