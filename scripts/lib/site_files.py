"""Which file of the site a request names, and which of its two forms a client takes: the
rules that keep every request inside the site, apart from the HTTP around them
(site_server.py).

A request's path is taken segment by segment, each percent-decoded strictly; a segment
that would leave its folder ('.', '..', an encoded slash or backslash, a NUL or another
control character) makes the request a bad one rather than being tidied away. The site's
root is resolved anew for every request, so a site swapped in whole by a rebuild is seen
whole, and a file is served only where its real path, links followed, lies inside it.
"""
import os
import re
import stat
from urllib.parse import unquote_to_bytes, urlsplit

INDEX_FILE = "index.html"  # what a folder's address serves; folders are never listed
TWIN_SUFFIX = ".gz"  # the build's precompressed twin beside a file

# A segment as it may come on the wire: visible ASCII, '%' only before two hex digits.
_RAW_SEGMENT = re.compile(r"(?:[!-$&-.0-\[\]-~]|%[0-9A-Fa-f]{2})*")
# What a decoded segment must not hold: a separator of any system, or a control character.
_FORBIDDEN_DECODED = re.compile(r"[/\\\x00-\x1f\x7f]")
# An Accept-Encoding weight: 0 to 1 with at most three decimals.
_QVALUE = re.compile(r"(?:0(?:\.[0-9]{0,3})?|1(?:\.0{0,3})?)")
_GZIP_NAMES = ("gzip", "x-gzip")  # x-gzip: the old name, still to be read as gzip


class BadTarget(ValueError):
    """A request target that names no path inside a site (answered 400)."""


def target_segments(target):
    """The decoded segments of a request target's path, '' last where it names a folder;
    BadTarget where the target is malformed or would leave its folder."""
    if target.startswith(("http://", "https://")):  # the absolute form a proxy would send
        target = urlsplit(target).path or "/"
    path = target.split("?", 1)[0].split("#", 1)[0]
    if not path.startswith("/"):
        raise BadTarget("the address is no path")
    segments = [_decoded_segment(raw) for raw in path[1:].split("/")]
    if "" in segments[:-1]:
        raise BadTarget("the path has an empty segment")
    return segments


def _decoded_segment(raw):
    if not _RAW_SEGMENT.fullmatch(raw):
        raise BadTarget("the path is not percent-encoded ASCII")
    try:
        segment = unquote_to_bytes(raw).decode("utf-8")
    except UnicodeDecodeError:
        raise BadTarget("the path is not UTF-8") from None
    if segment in (".", "..") or _FORBIDDEN_DECODED.search(segment):
        raise BadTarget("the path leaves its folder or holds a control character")
    return segment


def site_root(site):
    """The site's folder with its links resolved, at this moment."""
    return os.path.realpath(site)


def wanted_path(root, segments):
    """The path inside root that the segments name (a folder's index for a closing '')."""
    names = segments[:-1] + [INDEX_FILE] if segments[-1] == "" else segments
    return os.path.join(root, *names)  # no segment is absolute or '..': checked above


def is_folder(root, path):
    """Whether path (links followed within root only) is a folder of the site."""
    real = _real_path_inside(root, path)
    return real is not None and os.path.isdir(real)


def open_site_file(root, path):
    """The regular file at path, links followed only within root, opened for reading; None
    where there is none (missing, a folder, a device or pipe, a link out of the site)."""
    real = _real_path_inside(root, path)
    if real is None:
        return None
    try:
        # O_NONBLOCK: a pipe put in the site must not hold a thread in open().
        descriptor = os.open(real, os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW | os.O_CLOEXEC)
    except OSError:
        return None
    if not stat.S_ISREG(os.fstat(descriptor).st_mode):
        os.close(descriptor)
        return None
    os.set_blocking(descriptor, True)
    return os.fdopen(descriptor, "rb")


def _real_path_inside(root, path):
    real = os.path.realpath(path)
    return real if os.path.commonpath([root, real]) == root else None


def takes_gzip(accept_encoding_values):
    """Whether a client sending these Accept-Encoding values takes gzip rather than the file
    as it is: gzip (or x-gzip) named with a weight above 0, or else '*' so, and not below
    identity where that is named. Names and weights are read case-blind, spaces allowed; a
    malformed weight counts as 0. No header at all: the file as it is, which any client reads."""
    weights = {}
    for entry in ",".join(accept_encoding_values).split(","):
        name, *parameters = entry.split(";")
        name = name.strip().lower()
        if name:
            # A coding named twice is taken at its lower weight.
            weights[name] = min(weights.get(name, 1.0), _weight(parameters))
    named = [weights[name] for name in _GZIP_NAMES if name in weights]
    gzip_weight = max(named) if named else weights.get("*", 0.0)
    return gzip_weight > 0 and gzip_weight >= weights.get("identity", 0.0)


def _weight(parameters):
    for parameter in parameters:
        key, _, value = parameter.partition("=")
        if key.strip().lower() == "q":
            value = value.strip()
            return float(value) if _QVALUE.fullmatch(value) else 0.0
    return 1.0
