"""The HTTP side of serve_site.py: a threaded server of bounded size and its handler, made
to face the open internet. A connection is served by a thread of its own, at most
MAX_CONNECTIONS at once; more wait in the listen queue, and while one waits, the idle
connections (kept alive, or opened ahead by a browser) give up their places. A request's
whole head must come within the timeout of the server waiting for it, and within
bounded sizes; each write of the answer within the timeout too.
"""
import email.utils
import http.server
import io
import os
import socket
import socketserver
import sys
import threading
import time
from http import HTTPStatus
from urllib.parse import quote, urlsplit

import site_files

MAX_CONNECTIONS = 64  # served at once, each by a thread
LISTEN_BACKLOG = 256  # connections the system holds while all are served
IDLE_POLL_SECONDS = 0.1  # how soon an idle connection sees that another waits for its place
MAX_REQUEST_LINE_BYTES = 8192
MAX_HEADER_LINE_BYTES = 8192
MAX_HEADERS = 64
MAX_HEAD_BYTES = 32768  # request line and headers together
LINGER_SECONDS = 2  # reading what a client still sends after the answer, before closing
LINGER_BYTES = 1 << 20
LINGER_CHUNK_BYTES = 1 << 16
HTTP_0_9_REQUEST_WORDS = 2  # a method and a path, no version


class HeadRefused(Exception):
    """A request head over its bounds, with the status that says which."""

    def __init__(self, status):
        super().__init__(status.phrase)
        self.status = status


class ConnectionClosed(Exception):
    """The client closed the connection before a whole request head, or none came in time
    while the connection stood idle, or its place is wanted by a waiting connection."""


class DeadlineReader(io.RawIOBase):
    """A connection's bytes, every read bounded by the deadline of the request being read;
    until its first byte, also by the server's need of the connection's place."""

    def __init__(self, connection, server):
        super().__init__()
        self.connection = connection
        self.server = server
        self.deadline = 0.0
        self.idle = True

    def readable(self):
        return True

    def await_request(self, seconds):
        self.deadline = time.monotonic() + seconds
        self.idle = True

    def readinto(self, buffer):
        while True:
            remaining = self.deadline - time.monotonic()
            if remaining <= 0:
                if self.idle:
                    raise ConnectionClosed("idle past the timeout")
                raise TimeoutError("the request's head came too slowly")
            # Another connection waits for a place: an idle one gives up its own, unless
            # its next request is already here.
            wanted = self.idle and self.server.connection_waiting()
            if wanted:
                self.connection.settimeout(0)
            else:
                self.connection.settimeout(min(remaining, IDLE_POLL_SECONDS) if self.idle
                                           else remaining)
            try:
                count = self.connection.recv_into(buffer)
            except (TimeoutError, BlockingIOError):
                if wanted:
                    raise ConnectionClosed("an idle connection's place is wanted") from None
                continue
            self.idle = False
            return count


def read_head(rfile):
    """A request's line and its header block (through the empty line), within the bounds;
    HeadRefused over them, ConnectionClosed where the client stops short."""
    request_line = rfile.readline(MAX_REQUEST_LINE_BYTES + 1)
    if len(request_line) > MAX_REQUEST_LINE_BYTES:
        raise HeadRefused(HTTPStatus.REQUEST_URI_TOO_LONG)
    if not request_line.endswith(b"\n"):
        raise ConnectionClosed("closed within the request line")
    if len(request_line.split()) == HTTP_0_9_REQUEST_WORDS:
        return request_line, b""  # HTTP/0.9's request, which has no headers
    size = len(request_line)
    headers = []
    while True:
        line = rfile.readline(MAX_HEADER_LINE_BYTES + 1)
        size += len(line)
        if len(line) > MAX_HEADER_LINE_BYTES or size > MAX_HEAD_BYTES:
            raise HeadRefused(HTTPStatus.REQUEST_HEADER_FIELDS_TOO_LARGE)
        if not line.endswith(b"\n"):
            raise ConnectionClosed("closed within the headers")
        headers.append(line)
        if line in (b"\r\n", b"\n"):
            return request_line, b"".join(headers)
        if len(headers) > MAX_HEADERS:
            raise HeadRefused(HTTPStatus.REQUEST_HEADER_FIELDS_TOO_LARGE)


class SiteHandler(http.server.BaseHTTPRequestHandler):
    """GET and HEAD of the site's files, each as it is or as its gzip twin; nothing else."""

    protocol_version = "HTTP/1.1"  # connections kept alive between requests
    default_request_version = "HTTP/1.0"  # a malformed request line still gets a status line

    def setup(self):
        super().setup()
        self.rfile.close()  # read through the deadline instead
        self.reader = DeadlineReader(self.connection, self.server)
        self.rfile = io.BufferedReader(self.reader)

    def handle_one_request(self):
        self.requestline = self.command = self.request_version = ""
        self.close_connection = True
        self.reader.await_request(self.server.timeout_seconds)
        try:
            self.raw_requestline, header_block = read_head(self.rfile)
        except ConnectionClosed:
            return
        except HeadRefused as refused:
            self.answer_before_parsing(refused.status)
            return
        except TimeoutError:
            self.answer_before_parsing(HTTPStatus.REQUEST_TIMEOUT)
            return
        self.connection.settimeout(self.server.timeout_seconds)  # each write of the answer
        # The standard parsing, of the head already read within its bounds.
        connection_reader, self.rfile = self.rfile, io.BytesIO(header_block)
        try:
            parsed = self.parse_request()
        finally:
            self.rfile = connection_reader
        if not parsed:
            return
        if self.command not in ("GET", "HEAD"):
            self.send_error(HTTPStatus.NOT_IMPLEMENTED, f"Unsupported method ({self.command!r})")
            return
        if "Content-Length" in self.headers or "Transfer-Encoding" in self.headers:
            self.close_connection = True  # its body is not read: the next request is lost in it
        self.send_site_file(with_body=self.command == "GET")
        self.wfile.flush()

    def answer_before_parsing(self, status):
        self.connection.settimeout(self.server.timeout_seconds)
        self.send_error(status)

    def send_site_file(self, with_body):
        try:
            segments = site_files.target_segments(self.path)
        except site_files.BadTarget as bad:
            self.send_error(HTTPStatus.BAD_REQUEST, explain=str(bad))
            return
        root = site_files.site_root(self.server.site)  # once: the whole answer from one site
        path = site_files.wanted_path(root, segments)
        body = site_files.open_site_file(root, path)
        if body is None:
            if segments[-1] != "" and site_files.is_folder(root, path):
                self.redirect_to_folder(segments)
            else:
                self.send_error(HTTPStatus.NOT_FOUND, "File not found")
            return
        encoding = None
        if site_files.takes_gzip(self.headers.get_all("Accept-Encoding", [])):
            twin = site_files.open_site_file(root, path + site_files.TWIN_SUFFIX)
            # A twin older than its file is stale (the file was changed after the build).
            if twin is not None and _modified(twin) >= _modified(body):
                body.close()
                body, encoding = twin, "gzip"
            elif twin is not None:
                twin.close()
        with body:
            self.send_file(body, self.server.media_type(path), encoding, with_body)

    def send_file(self, body, media_type, encoding, with_body):
        modified = _modified(body)
        if self.not_modified_since(modified):
            self.send_response(HTTPStatus.NOT_MODIFIED)
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return
        size = os.fstat(body.fileno()).st_size
        self.send_response(HTTPStatus.OK)
        self.send_header("Content-Type", media_type)
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(size))
        self.send_header("Last-Modified", self.date_time_string(int(modified)))
        # Every file's answer depends on Accept-Encoding: its twin may come with a rebuild.
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        if with_body and size and self.connection.sendfile(body, 0, size) < size:
            self.close_connection = True  # the file shrank under us: the answer is cut short

    def not_modified_since(self, modified):
        since = self.headers.get("If-Modified-Since")
        if since is None or "If-None-Match" in self.headers:
            return False
        try:
            since_time = email.utils.parsedate_to_datetime(since).timestamp()
        except (TypeError, ValueError, IndexError, OverflowError):
            return False
        return int(modified) <= since_time

    def redirect_to_folder(self, segments):
        """To the folder's address with its closing slash, so its page's relative addresses
        resolve inside it. Built from the checked segments: always a path on this host."""
        location = "/" + "/".join(quote(segment, safe="") for segment in segments) + "/"
        query = urlsplit(self.path).query
        self.send_response(HTTPStatus.MOVED_PERMANENTLY)
        self.send_header("Location", location + ("?" + query if query else ""))
        self.send_header("Content-Length", "0")
        self.end_headers()

    def end_headers(self):
        # The page may be rebuilt: the browser asks again rather than keeping old files.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def _modified(file):
    return os.fstat(file.fileno()).st_mtime


class SiteServer(socketserver.TCPServer):
    """Serves one site's folder to at most MAX_CONNECTIONS connections at once."""

    allow_reuse_address = True
    request_queue_size = LISTEN_BACKLOG

    def __init__(self, address, family, site, timeout_seconds, media_type):
        self.address_family = family
        self.site = site
        self.timeout_seconds = timeout_seconds
        self.media_type = media_type  # a file's path to its Content-Type
        self.slots = threading.BoundedSemaphore(MAX_CONNECTIONS)
        self.waiting = threading.Event()
        super().__init__(address, SiteHandler)
        self.server_port = self.server_address[1]

    def connection_waiting(self):
        return self.waiting.is_set()

    def process_request(self, request, client_address):
        if not self.slots.acquire(blocking=False):
            self.waiting.set()  # idle connections give way
            try:
                self.slots.acquire()
            finally:
                self.waiting.clear()
        try:
            threading.Thread(target=self.serve_connection, args=(request, client_address),
                             daemon=True).start()
        except RuntimeError as error:  # no thread to be had: this connection alone is refused
            print(f"web: {client_address[0]} refused: {error}", file=sys.stderr)
            self.shutdown_request(request)
            self.slots.release()

    def serve_connection(self, request, client_address):
        try:
            self.finish_request(request, client_address)
        except Exception:
            self.handle_error(request, client_address)
        finally:
            self.shutdown_request(request)
            self.slots.release()

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        if isinstance(error, OSError):  # the client went away or stopped reading
            print(f"web: {client_address[0]}: {error}", file=sys.stderr)
        else:  # a fault of ours: its traceback
            super().handle_error(request, client_address)

    def shutdown_request(self, request):
        """Closes after reading, for a moment, what the client still sends: a close with
        unread bytes resets the connection, and the client could lose the answer."""
        try:
            request.shutdown(socket.SHUT_WR)
            deadline = time.monotonic() + LINGER_SECONDS
            drained = 0
            while drained < LINGER_BYTES:
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    break
                request.settimeout(remaining)
                chunk = request.recv(LINGER_CHUNK_BYTES)
                if not chunk:
                    break
                drained += len(chunk)
        except OSError:
            pass
        finally:
            request.close()
