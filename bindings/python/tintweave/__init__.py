"""Tintweave: HTML-like markup (text runs and nested <font color=...>, <s>,
<b>, <i> and <u> elements) to RTF, HTML, text and a JSON run table, over
the C library.

    >>> import tintweave
    >>> tintweave.convert('plain <b>bold</b>', 'text')
    'plain bold'

Places in the markup are given as Python string indices (code points) and
as byte offsets of its UTF-8, whatever the library counts in.
"""

import codecs
import ctypes
import json
import sys
from dataclasses import dataclass
from typing import Callable, List, Optional, Tuple, Union

from . import _library
from ._library import lib

__all__ = [
    "convert",
    "convert_with_outcome",
    "runs",
    "Conversion",
    "Outcome",
    "Position",
    "Diagnostic",
    "Run",
    "TintweaveError",
    "FORMATS",
    "library_version",
]

__version__ = "1.1.0.0"

# Format names, as the command line's --format spells them, and the C library's numbers.
FORMATS = {"rtf": 0, "html": 1, "text": 2, "ansi": 3, "json": 4}

_UTF16 = "utf-16-le" if sys.byteorder == "little" else "utf-16-be"

Markup = Union[str, bytes]


class TintweaveError(Exception):
    """A conversion the library refused. `status` is its tw_status; for
    bytes that are not UTF-8, `position` is the first bad byte's."""

    def __init__(self, status: int, message: str, position: "Optional[Position]" = None):
        super().__init__(message)
        self.status = status
        self.position = position


@dataclass(frozen=True)
class Position:
    """A place in the markup."""

    index: int  # code points from the start (a Python string index)
    utf8: int  # bytes of the markup's UTF-8 from the start
    utf16: int  # UTF-16 units from the start, as the library counts
    line: int  # 1-based
    column: int  # 1-based, in characters


@dataclass(frozen=True)
class Diagnostic:
    """A warning, a lint note or an error, as the command line prints it."""

    severity: str  # "warning", "note" or "error"
    message: str
    position: Position
    notes: Tuple["Diagnostic", ...] = ()


@dataclass(frozen=True)
class Outcome:
    """How far the grammar matched. Markup not matched in full is no error:
    what matched is converted, and `stop` says where matching ended."""

    stop: int  # a Python string index
    stop_utf8: int  # the same place in bytes of the markup's UTF-8
    stop_utf16: int  # and in UTF-16 units, as the library counts
    hit: bool  # a non-empty leading part matched ("Parses OK:")
    full: bool  # it matched to the end


@dataclass(frozen=True)
class Conversion:
    output: str
    outcome: Outcome
    diagnostics: Tuple[Diagnostic, ...]


@dataclass(frozen=True)
class Run:
    """One stretch of text as rendering inserted it, with its format and its
    place in the markup."""

    text: str
    bold: bool
    italic: bool
    underline: bool
    strike: bool
    color: str  # "#rrggbb"
    start: int  # where its source starts, as a Python string index
    end: int
    start_utf8: int
    end_utf8: int


def library_version() -> str:
    """The C library's version, e.g. "1.1.0.0"."""
    return lib.tw_version().decode("ascii")


class _Places:
    """UTF-16 offsets of one markup as string indices and UTF-8 offsets,
    walked forward from the last one asked (callers ask in order)."""

    def __init__(self, markup: str):
        self.markup = markup
        self.utf16 = self.index = self.utf8 = 0

    def at(self, utf16: int) -> Tuple[int, int]:
        if utf16 < self.utf16:
            self.utf16 = self.index = self.utf8 = 0
        text = self.markup
        while self.utf16 < utf16 and self.index < len(text):
            code = ord(text[self.index])
            self.utf16 += 2 if code > 0xFFFF else 1
            self.utf8 += 1 if code < 0x80 else 2 if code < 0x800 else 3 if code <= 0xFFFF else 4
            self.index += 1
        return self.index, self.utf8


def _position(places: _Places, p) -> Position:
    index, utf8 = places.at(p.utf16_offset)
    return Position(index, utf8, p.utf16_offset, p.line, p.column)


def _diagnostic(places: _Places, d) -> Diagnostic:
    notes = tuple(_diagnostic(places, d.notes[i].contents) for i in range(d.note_count))
    return Diagnostic(
        _library.SEVERITIES.get(d.severity, "note"),
        d.message.decode("utf-8", "replace"),
        _position(places, d.position),
        notes,
    )


def _format_number(format: str, fragment: bool) -> int:
    number = FORMATS.get(format.lower()) if isinstance(format, str) else None
    if number is None:
        raise ValueError("unknown format %r: one of %s" % (format, ", ".join(FORMATS)))
    if fragment:
        if number != _library.FORMAT_HTML:
            raise ValueError("fragment=True needs the html format")
        number = _library.FORMAT_HTML_FRAGMENT
    return number


def convert_with_outcome(
    markup: Markup,
    format: str = "rtf",
    *,
    title: Optional[str] = None,
    name: Optional[str] = None,
    fragment: bool = False,
    line_end: Optional[str] = None,
    keep_bom: bool = False,
    lint: bool = False,
    report: Optional[Callable[[str], None]] = None,
) -> Conversion:
    """Converts markup and says how far it matched, with the diagnostics.

    `markup` is a str (any code points, lone surrogates included) or bytes
    of UTF-8. `format` is "rtf", "html", "text", "ansi" or "json" (the run
    table), in any case; `fragment=True` with "html" gives the page's
    content alone. `title` names the RTF and HTML document ("Tintweave" when
    None); `name` is the run table's "input" ("<markup>" when None).
    `line_end` is "lf", "crlf" or None (the system's) for text.
    `keep_bom` keeps a leading U+FEFF as markup (it is dropped by default,
    as the command line does). `lint` adds notes on what the markup accepts
    but its writer likely did not mean. `report`, when given, receives the
    parse report and the rendering trace in pieces, as the command line
    prints them; an exception it raises stops the conversion and reaches the
    caller. Raises TintweaveError with the library's message when it refuses
    (bytes that are not UTF-8), ValueError for an unknown format or line end.
    """
    options = _library.Options()
    options.size = ctypes.sizeof(_library.Options)
    options.format = _format_number(format, fragment)
    if line_end not in _library.LINE_ENDS:
        raise ValueError("unknown line end %r: 'lf', 'crlf' or None" % (line_end,))
    options.line_end = _library.LINE_ENDS[line_end]
    options.keep_bom = 1 if keep_bom else 0
    options.lint = 1 if lint else 0
    if title is not None:
        options.title = title.encode("utf-8", "surrogatepass")
    if name is not None:
        options.input_name = name.encode("utf-8", "surrogatepass")

    if isinstance(markup, (bytes, bytearray, memoryview)):
        data = bytes(markup)
        count = len(data)
        text = None
    elif isinstance(markup, str):
        text = markup
        data = markup.encode(_UTF16, "surrogatepass")
        count = len(data) // 2
        options.encoding = _library.ENCODING_UTF16
    else:
        raise TypeError("markup must be str or bytes, not %s" % type(markup).__name__)

    failure = []
    if report is not None:
        decoder = codecs.getincrementaldecoder("utf-8")("replace")

        def write(_context, piece, size):
            try:
                chunk = decoder.decode(ctypes.string_at(piece, size))
                if chunk:
                    report(chunk)
                return 0
            except BaseException as error:  # raised again after the call: a C frame cannot carry it
                failure.append(error)
                return 1

        # Kept referenced for the call's length: ctypes frees a callback with its last reference.
        options.report = _library.REPORT_FN(write)

    result = ctypes.POINTER(_library.Result)()
    status = lib.tw_convert(data, count, ctypes.byref(options), ctypes.byref(result))
    try:
        if failure:
            raise failure[0]
        if status == _library.ERROR_ENCODING and result:
            error = result.contents.diagnostics[0].contents
            places = _Places(data[: error.position.utf8_offset].decode("utf-8"))
            message = "%s at byte %d" % (error.message.decode("utf-8", "replace"), error.position.utf8_offset)
            raise TintweaveError(status, message, _position(places, error.position))
        if status != _library.OK:
            raise TintweaveError(status, lib.tw_status_message(status).decode("ascii", "replace"))
        r = result.contents
        output = ctypes.string_at(r.output, r.output_size).decode("utf-8")
        if text is None:
            text = data.decode("utf-8")
        # One walk over the markup: the diagnostics come in position order.
        places = _Places(text)
        diagnostics = tuple(_diagnostic(places, r.diagnostics[i].contents) for i in range(r.diagnostic_count))
        stop = _position(places, r.stop)
        outcome = Outcome(stop.index, stop.utf8, stop.utf16, bool(r.hit), bool(r.full))
        return Conversion(output, outcome, diagnostics)
    finally:
        lib.tw_result_free(result)


def convert(markup: Markup, format: str = "rtf", **options) -> str:
    """Converts markup to `format` and returns the document; the options are
    convert_with_outcome's."""
    return convert_with_outcome(markup, format, **options).output


def runs(markup: Markup, **options) -> List[Run]:
    """The text runs as rendering inserted them, with their formats and
    where each stands in the markup (from the run table)."""
    table = json.loads(convert_with_outcome(markup, "json", **options).output)
    text = markup if isinstance(markup, str) else bytes(markup).decode("utf-8")
    places = _Places(text)
    found = []
    for run in table["runs"]:
        source = run["source"]
        start, start_utf8 = places.at(source["offset"])
        end, end_utf8 = places.at(source["offset"] + source["length"])
        found.append(
            Run(run["text"], run["bold"], run["italic"], run["underline"], run["strike"], run["color"],
                start, end, start_utf8, end_utf8)
        )
    return found
