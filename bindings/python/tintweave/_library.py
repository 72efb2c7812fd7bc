"""The C library's declarations, written out for ctypes (no compiler needed)."""

import ctypes
import ctypes.util
import os
import sys

# tw_status
OK = 0
ERROR_ENCODING = 2
STOPPED = 5

# tw_format
FORMAT_HTML = 1
FORMAT_HTML_FRAGMENT = 5

ENCODING_UTF16 = 1

LINE_ENDS = {None: 0, "lf": 1, "crlf": 2}

SEVERITIES = {0: "error", 1: "warning", 2: "note"}


class Position(ctypes.Structure):
    _fields_ = [
        ("utf8_offset", ctypes.c_size_t),
        ("utf16_offset", ctypes.c_size_t),
        ("line", ctypes.c_size_t),
        ("column", ctypes.c_size_t),
    ]


class Diagnostic(ctypes.Structure):
    pass


Diagnostic._fields_ = [
    ("size", ctypes.c_size_t),
    ("severity", ctypes.c_int),
    ("message", ctypes.c_char_p),
    ("position", Position),
    ("notes", ctypes.POINTER(ctypes.POINTER(Diagnostic))),
    ("note_count", ctypes.c_size_t),
]


class Result(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_size_t),
        ("output", ctypes.c_void_p),
        ("output_size", ctypes.c_size_t),
        ("hit", ctypes.c_int),
        ("full", ctypes.c_int),
        ("stop", Position),
        ("length", ctypes.c_ssize_t),
        ("diagnostics", ctypes.POINTER(ctypes.POINTER(Diagnostic))),
        ("diagnostic_count", ctypes.c_size_t),
    ]


REPORT_FN = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(ctypes.c_char), ctypes.c_size_t)


class Options(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_size_t),
        ("format", ctypes.c_int),
        ("encoding", ctypes.c_int),
        ("title", ctypes.c_char_p),
        ("input_name", ctypes.c_char_p),
        ("line_end", ctypes.c_int),
        ("keep_bom", ctypes.c_int),
        ("lint", ctypes.c_int),
        ("report", REPORT_FN),
        ("report_context", ctypes.c_void_p),
        ("target", ctypes.c_void_p),
    ]


# The names a system gives the library of this ABI, most specific first.
if sys.platform == "win32":
    _NAMES = ["tintweave.dll", "libtintweave.dll"]
elif sys.platform == "darwin":
    _NAMES = ["libtintweave.1.dylib", "libtintweave.dylib"]
else:
    _NAMES = ["libtintweave.so.1"]


def _open():
    given = os.environ.get("TINTWEAVE_LIBRARY")
    if given:
        return ctypes.CDLL(given)
    names = list(_NAMES)
    found = ctypes.util.find_library("tintweave")
    if found:
        names.append(found)
    for name in names:
        try:
            return ctypes.CDLL(name)
        except OSError:
            continue
    raise ImportError(
        "tintweave: the C library (%s) was not found: install it (Debian: libtintweave1) "
        "or set TINTWEAVE_LIBRARY to its path" % _NAMES[0]
    )


lib = _open()
lib.tw_version.argtypes = []
lib.tw_version.restype = ctypes.c_char_p

if not hasattr(lib, "tw_convert"):
    raise ImportError("tintweave: the C library is older than 1.1 (no tw_convert): %s" % lib.tw_version().decode())

lib.tw_convert.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(Options), ctypes.POINTER(ctypes.POINTER(Result))]
lib.tw_convert.restype = ctypes.c_int
lib.tw_result_free.argtypes = [ctypes.POINTER(Result)]
lib.tw_result_free.restype = None
lib.tw_status_message.argtypes = [ctypes.c_int]
lib.tw_status_message.restype = ctypes.c_char_p
