"""Tintweave: HTML-like markup (text runs and nested <font color=...>, <s>,
<b>, <i> and <u> elements) to RTF, HTML and text, over the C library.

    >>> import tintweave
    >>> tintweave.convert('plain <b>bold</b>', 'text')
    'plain bold\\n'

Offsets are given in code points (Python string indices) and in bytes of
the markup's UTF-8, whatever the library counts in.
"""

import codecs
import ctypes
import sys
from dataclasses import dataclass
from typing import Callable, Optional, Union

from . import _library
from ._library import lib

__all__ = ["convert", "convert_with_outcome", "Conversion", "Outcome", "TintweaveError", "FORMATS", "library_version"]

__version__ = "1.1.0.0"

# Format names, as the command line's --format spells them, and the C library's numbers.
FORMATS = {"rtf": 0, "html": 1, "text": 2, "ansi": 3}

_UTF16 = "utf-16-le" if sys.byteorder == "little" else "utf-16-be"


class TintweaveError(Exception):
    """A conversion the library refused; `status` is its tw_status, and for
    markup given as bytes that are not UTF-8, `offset` is the first bad byte."""

    def __init__(self, status: int, message: str, offset: Optional[int] = None):
        super().__init__(message)
        self.status = status
        self.offset = offset


@dataclass(frozen=True)
class Outcome:
    """How far the grammar matched. Markup not matched in full is no error:
    what matched is converted, and `stop` says where matching ended."""

    stop: int  # code points from the start of the markup (a Python string index)
    stop_utf8: int  # the same point in bytes of the markup's UTF-8
    stop_utf16: int  # the same point in UTF-16 units, as the library counts
    hit: bool  # a non-empty leading part matched ("Parses OK:")
    full: bool  # it matched to the end


@dataclass(frozen=True)
class Conversion:
    output: str
    outcome: Outcome


def library_version() -> str:
    """The C library's version, e.g. "1.1.0.0"."""
    return lib.tw_version().decode("ascii")


def _message(status: int) -> str:
    return lib.tw_status_message(status).decode("ascii", "replace")


def _outcome(markup: str, stop16: int, hit: bool, full: bool) -> Outcome:
    units = markup.encode(_UTF16, "surrogatepass")
    # A surrogate pair decodes to one code point: the prefix's length counts code points.
    prefix = units[: 2 * stop16].decode(_UTF16, "surrogatepass")
    return Outcome(len(prefix), len(prefix.encode("utf-8", "surrogatepass")), stop16, hit, full)


def convert_with_outcome(
    markup: Union[str, bytes],
    format: str = "rtf",
    *,
    report: Optional[Callable[[str], None]] = None,
) -> Conversion:
    """Converts markup and says how far it matched.

    `markup` is a str (any code points, lone surrogates included) or bytes
    of UTF-8. `format` is "rtf", "html", "text" or "ansi", in any case.
    `report`, when given, receives the parse report and the rendering trace
    in pieces, as the command line prints them. Raises TintweaveError with
    the library's message when it refuses (bytes that are not UTF-8), and
    ValueError for an unknown format.
    """
    number = FORMATS.get(format.lower()) if isinstance(format, str) else None
    if number is None:
        raise ValueError("unknown format %r: one of %s" % (format, ", ".join(FORMATS)))
    if isinstance(markup, (bytes, bytearray, memoryview)):
        data = bytes(markup)
        text = None
        call = lib.tw_convert_utf8
        count = len(data)
    elif isinstance(markup, str):
        text = markup
        data = markup.encode(_UTF16, "surrogatepass")
        call = lib.tw_convert_utf16
        count = len(data) // 2
    else:
        raise TypeError("markup must be str or bytes, not %s" % type(markup).__name__)

    failure = []
    writer = ctypes.cast(None, _library.WRITE_FN)
    if report is not None:
        decoder = codecs.getincrementaldecoder("utf-8")("replace")

        def write(_context, piece, size):
            if failure:
                return
            try:
                chunk = decoder.decode(ctypes.string_at(piece, size))
                if chunk:
                    report(chunk)
            except BaseException as error:  # raised again after the call: a C frame cannot carry it
                failure.append(error)

        writer = _library.WRITE_FN(write)

    output = ctypes.c_void_p()
    size = ctypes.c_size_t()
    outcome = _library.Outcome()
    status = call(data, count, number, writer, None, ctypes.byref(output), ctypes.byref(size), ctypes.byref(outcome))
    try:
        result = ctypes.string_at(output, size.value).decode("utf-8") if status == _library.OK else None
    finally:
        lib.tw_free(output)
    if failure:
        raise failure[0]
    if status != _library.OK:
        if status == _library.ERROR_ENCODING:
            raise TintweaveError(status, "%s at byte %d" % (_message(status), outcome.error_offset), outcome.error_offset)
        raise TintweaveError(status, _message(status))
    if text is None:
        text = data.decode("utf-8")
    return Conversion(result, _outcome(text, outcome.stop, bool(outcome.hit), bool(outcome.full)))


def convert(
    markup: Union[str, bytes],
    format: str = "rtf",
    *,
    report: Optional[Callable[[str], None]] = None,
) -> str:
    """Converts markup to `format` ("rtf", "html", "text" or "ansi") and
    returns the document; see convert_with_outcome."""
    return convert_with_outcome(markup, format, report=report).output
