#!/usr/bin/env python3
"""Swaps two folders in one step, so that whoever opens a file in either sees one folder
or the other and never a mix: Linux's renameat2(RENAME_EXCHANGE). Where the file system
cannot exchange, it falls back to three renames, which leave the second name missing for
a moment. Where the second does not exist, the first is renamed to it.

    swap_folders.py NEW CURRENT   (afterwards CURRENT holds NEW's files, NEW the old ones)
"""
import ctypes
import errno
import os
import sys

EXIT_USAGE = 64
EXIT_FAILED = 1
AT_FDCWD = -100
RENAME_EXCHANGE = 1 << 1
# Where the system or its file system has no exchange.
NO_EXCHANGE = (errno.EINVAL, errno.ENOSYS, errno.EOPNOTSUPP)


def exchange(first, second):
    """Whether the two were exchanged at once; False where that cannot be done here."""
    libc = ctypes.CDLL(None, use_errno=True)
    renameat2 = getattr(libc, "renameat2", None)
    if renameat2 is None:
        return False
    if renameat2(AT_FDCWD, os.fsencode(first), AT_FDCWD, os.fsencode(second),
                 RENAME_EXCHANGE) == 0:
        return True
    code = ctypes.get_errno()
    if code in NO_EXCHANGE:
        return False
    raise OSError(code, os.strerror(code), second)


def swap(new, current):
    if not os.path.lexists(current):
        os.rename(new, current)
    elif not exchange(new, current):
        aside = new + ".swap"
        os.rename(current, aside)
        os.rename(new, current)
        os.rename(aside, new)


def main():
    if len(sys.argv) != 3:
        print("usage: swap_folders.py NEW CURRENT", file=sys.stderr)
        return EXIT_USAGE
    try:
        swap(sys.argv[1], sys.argv[2])
    except OSError as error:
        print(f"web: cannot put {sys.argv[1]} in place of {sys.argv[2]}: {error.strerror}",
              file=sys.stderr)
        return EXIT_FAILED
    return 0


if __name__ == "__main__":
    sys.exit(main())
