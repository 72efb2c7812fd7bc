"""The C library's declarations, written out for ctypes (no compiler needed)."""

import ctypes
import ctypes.util
import os
import sys

# tw_status
OK = 0
ERROR_ENCODING = 2


class Outcome(ctypes.Structure):
    _fields_ = [
        ("stop", ctypes.c_size_t),
        ("length", ctypes.c_ssize_t),
        ("hit", ctypes.c_int),
        ("full", ctypes.c_int),
        ("error_offset", ctypes.c_size_t),
    ]


WRITE_FN = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(ctypes.c_char), ctypes.c_size_t)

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

lib.tw_convert_utf8.argtypes = [
    ctypes.c_char_p, ctypes.c_size_t, ctypes.c_int, WRITE_FN, ctypes.c_void_p,
    ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(Outcome),
]
lib.tw_convert_utf8.restype = ctypes.c_int
lib.tw_convert_utf16.argtypes = [
    ctypes.c_char_p, ctypes.c_size_t, ctypes.c_int, WRITE_FN, ctypes.c_void_p,
    ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(Outcome),
]
lib.tw_convert_utf16.restype = ctypes.c_int
lib.tw_free.argtypes = [ctypes.c_void_p]
lib.tw_free.restype = None
lib.tw_version.argtypes = []
lib.tw_version.restype = ctypes.c_char_p
lib.tw_status_message.argtypes = [ctypes.c_int]
lib.tw_status_message.restype = ctypes.c_char_p
