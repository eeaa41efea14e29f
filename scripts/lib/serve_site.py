#!/usr/bin/env python3
"""Serves the built page, as any static host would: each file as it is, or its
precompressed twin (name.gz beside it, made by the build) with Content-Encoding: gzip to a
browser that accepts gzip. Only the site's own files, never a folder's listing; made to
face the open internet (site_server.py, site_files.py). Used by scripts/web and the page's
tests.

    serve_site.py [--check] [--bind ADDRESS] [--timeout SECONDS] DIRECTORY PORT

PORT 0: one the system picks. --check only tells whether the port can be had. ADDRESS:
127.0.0.1 unless given (0.0.0.0 or :: for every interface). SECONDS: how long a request's
head may take to come, or a connection stand idle, and each write of an answer.
"""
import errno
import math
import mimetypes
import os
import socket
import sys

import site_server

EXIT_USAGE = 64
EXIT_UNAVAILABLE = 69
DEFAULT_ADDRESS = "127.0.0.1"
DEFAULT_TIMEOUT_SECONDS = 20.0
MAX_PORT = 65535
USAGE = ("usage: serve_site.py [--check] [--bind ADDRESS] [--timeout SECONDS] "
         "DIRECTORY PORT")

# The page's own kinds of file, whatever the system's mime.types says; others as it says.
MEDIA_TYPES = {
    ".html": "text/html",
    ".css": "text/css",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".wasm": "application/wasm",
    ".gz": "application/gzip",
}
FALLBACK_MEDIA_TYPE = "application/octet-stream"


def media_type(path):
    extension = os.path.splitext(path)[1].lower()
    if extension in MEDIA_TYPES:
        return MEDIA_TYPES[extension]
    guessed, encoding = mimetypes.guess_type(path, strict=True)
    return guessed if guessed and encoding is None else FALLBACK_MEDIA_TYPE


def open_server(directory, host, port, timeout_seconds):
    """The server on host:port, or None with the reason said in one line."""
    try:
        family = socket.getaddrinfo(host, port, type=socket.SOCK_STREAM,
                                    flags=socket.AI_PASSIVE)[0][0]
        return site_server.SiteServer((host, port), family, directory, timeout_seconds,
                                      media_type)
    except OSError as error:
        reason = ("is in use" if error.errno == errno.EADDRINUSE
                  else f"cannot be opened ({error.strerror})")
        print(f"web: port {port} on {host} {reason}; choose another with --port N",
              file=sys.stderr)
        return None


def parse_arguments(arguments):
    """(check only, address, timeout, directory, port), or None where they are not these."""
    check_only, host, timeout, positional = False, DEFAULT_ADDRESS, DEFAULT_TIMEOUT_SECONDS, []
    remaining = list(arguments)
    while remaining:
        argument = remaining.pop(0)
        if argument == "--check":
            check_only = True
        elif argument in ("--bind", "--timeout") and remaining:
            value = remaining.pop(0)
            if argument == "--bind":
                host = value
            else:
                try:
                    timeout = float(value)
                except ValueError:
                    return None
                if not (math.isfinite(timeout) and timeout > 0):
                    return None
        elif argument.startswith("--"):
            return None
        else:
            positional.append(argument)
    if (len(positional) != 2 or not positional[1].isdigit()
            or int(positional[1]) > MAX_PORT):
        return None
    return check_only, host, timeout, positional[0], int(positional[1])


def url_host(host):
    return f"[{host}]" if ":" in host else host


def main():
    parsed = parse_arguments(sys.argv[1:])
    if parsed is None:
        print(USAGE, file=sys.stderr)
        return EXIT_USAGE
    check_only, host, timeout, directory, port = parsed
    server = open_server(directory, host, port, timeout)
    if server is None:
        return EXIT_UNAVAILABLE
    if check_only:
        server.server_close()
        return 0
    print(f"Serving the intro at http://{url_host(host)}:{server.server_port}/ "
          "(Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
