#!/usr/bin/env python3
"""Serves the built page on 127.0.0.1, as any static host would: each file as it is, or
its precompressed twin (name.gz beside it, made by the build) with Content-Encoding: gzip
to a browser that accepts gzip. Used by scripts/web and the page's tests.

    serve_site.py [--check] DIRECTORY PORT   (PORT 0: one the system picks; --check only
                                              tells whether the port can be had)
"""
import errno
import http.server
import os
import sys
from functools import partial

EXIT_USAGE = 64
EXIT_UNAVAILABLE = 69


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    # Whatever the system's MIME table says: a browser runs module scripts only as
    # JavaScript, and compiles WebAssembly while it downloads only as application/wasm.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".js": "text/javascript", ".wasm": "application/wasm"}

    def send_head(self):
        path = self.translate_path(self.path)
        compressed = path + ".gz"
        accepts = self.headers.get("Accept-Encoding", "")
        # A twin older than its file is stale (the file was changed after the build).
        if (os.path.isfile(path) and os.path.isfile(compressed)
                and os.path.getmtime(compressed) >= os.path.getmtime(path)
                and "gzip" in [part.split(";")[0].strip() for part in accepts.split(",")]):
            return self.send_compressed(path, compressed)
        return super().send_head()

    def send_compressed(self, path, compressed):
        try:
            body = open(compressed, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(os.fstat(body.fileno()).st_size))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return body

    def end_headers(self):
        # The page is rebuilt in place: the browser asks again rather than keeping old files.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def open_server(directory, port):
    """The server on 127.0.0.1:port, or None with the reason said in one line."""
    handler = partial(SiteHandler, directory=directory)
    try:
        return http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        reason = ("is in use" if error.errno == errno.EADDRINUSE
                  else f"cannot be opened ({error.strerror})")
        print(f"web: port {port} on 127.0.0.1 {reason}; choose another with --port N",
              file=sys.stderr)
        return None


def main():
    arguments = sys.argv[1:]
    check_only = arguments[:1] == ["--check"]  # only whether the port can be had
    if check_only:
        arguments = arguments[1:]
    if len(arguments) != 2 or not arguments[1].isdigit():
        print("usage: serve_site.py [--check] DIRECTORY PORT", file=sys.stderr)
        return EXIT_USAGE
    server = open_server(arguments[0], int(arguments[1]))
    if server is None:
        return EXIT_UNAVAILABLE
    if check_only:
        server.server_close()
        return 0
    print(f"Serving the intro at http://127.0.0.1:{server.server_port}/ (Ctrl+C stops)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
