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

ENCODING_UTF8 = 0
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


# The names a system gives the library of this ABI, most specific first; a
# wheel built with the library holds it under the first, beside this file.
if sys.platform == "win32":
    _NAMES = ["tintweave.dll", "libtintweave.dll"]
elif sys.platform == "darwin":
    _NAMES = ["libtintweave.1.dylib", "libtintweave.dylib"]
else:
    _NAMES = ["libtintweave.so.1"]

BUNDLED = os.path.join(os.path.dirname(os.path.abspath(__file__)), _NAMES[0])

# What this package calls, newest last: a library without one is too old.
_NEEDED = ("tw_version", "tw_convert", "tw_result_free", "tw_status_message", "tw_code_points")

FIX = "set TINTWEAVE_LIBRARY to the path of a built %s (e.g. build/linux/api/%s), or unset it" % (_NAMES[0], _NAMES[0])


def _checked(library, path, given):
    missing = [name for name in _NEEDED if not hasattr(library, name)]
    if missing:
        what = "TINTWEAVE_LIBRARY names %s" % path if given else "%s" % path
        raise ImportError(
            "tintweave: %s, which is not the Tintweave C library 1.1 of this package (it lacks %s): %s"
            % (what, ", ".join(missing), FIX if given else "install libtintweave1 of this version")
        )
    return library


def _open():
    given = os.environ.get("TINTWEAVE_LIBRARY")
    if given:
        try:
            library = ctypes.CDLL(given)
        except OSError as error:
            reason = "no such file" if not os.path.exists(given) else str(error)
            raise ImportError(
                "tintweave: TINTWEAVE_LIBRARY names %s, which cannot be loaded (%s): %s" % (given, reason, FIX)
            ) from None
        return _checked(library, given, True)
    names = list(_NAMES)
    found = ctypes.util.find_library("tintweave")
    if found:
        names.append(found)
    if os.path.exists(BUNDLED):
        names.insert(0, BUNDLED)
    for name in names:
        try:
            library = ctypes.CDLL(name)
        except OSError:
            continue
        return _checked(library, name, False)
    raise ImportError(
        "tintweave: the C library (%s) was not found: install it (Debian: libtintweave1) "
        "or set TINTWEAVE_LIBRARY to its path" % _NAMES[0]
    )


lib = _open()
lib.tw_version.argtypes = []
lib.tw_version.restype = ctypes.c_char_p
lib.tw_convert.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(Options), ctypes.POINTER(ctypes.POINTER(Result))]
lib.tw_convert.restype = ctypes.c_int
lib.tw_result_free.argtypes = [ctypes.POINTER(Result)]
lib.tw_result_free.restype = None
lib.tw_status_message.argtypes = [ctypes.c_int]
lib.tw_status_message.restype = ctypes.c_char_p
SIZES = ctypes.POINTER(ctypes.c_size_t)
lib.tw_code_points.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, SIZES, ctypes.c_size_t, SIZES, SIZES]
lib.tw_code_points.restype = ctypes.c_int


def checkout_version():
    """The version as the sources hold it, in the build's CMakeLists.txt."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "CMakeLists.txt")
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith("project(tintweave VERSION "):
                    return line.split()[2]
    except OSError:
        pass
    return "unknown"
