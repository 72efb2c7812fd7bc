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
import os
import sys
import threading
from dataclasses import dataclass
from typing import Callable, List, Optional, Sequence, Tuple, Union

from . import _library
from ._library import lib

__all__ = [
    "convert",
    "convert_many",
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

try:
    from ._version import version as __version__  # written by the build into the wheel
except ImportError:  # the sources themselves: the version's one home, the build's
    __version__ = _library.checkout_version()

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
        self.message = message
        self.position = position

    # Whole through pickle, so that process pools and clusters hand the
    # caller this error rather than fail to rebuild it (which hangs
    # multiprocessing.Pool.map): the arguments, and the rest (notes) as state.
    def __reduce__(self):
        return type(self), (self.status, self.message, self.position), self.__dict__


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
    """The C library's version: four numbers with dots between them."""
    return lib.tw_version().decode("ascii")


def _places(data: bytes, count: int, encoding: int, utf16_offsets: Sequence[int], utf8: bool = False):
    """Code points (and UTF-8 bytes, when asked) at UTF-16 offsets into the
    markup as the library read it, counted by the library in one walk."""
    n = len(utf16_offsets)
    array = ctypes.c_size_t * n
    indices = array()
    bytes_ = array() if utf8 else None
    status = lib.tw_code_points(data, count, encoding, array(*utf16_offsets), n, indices, bytes_)
    if status != _library.OK:
        raise TintweaveError(status, lib.tw_status_message(status).decode("ascii", "replace"))
    return indices, bytes_


def _indices(markup: Markup, data: bytes, count: int, encoding: int, wanted: List[int]) -> Sequence[int]:
    """String indices at UTF-16 offsets into a markup: the library's, but
    where a str's own length says them (the common call: matched in full,
    no diagnostic, the one offset the end)."""
    if encoding == _library.ENCODING_UTF16:
        if count == len(markup):  # no character beyond U+FFFF, so no pair: offsets are indices
            return wanted
        if len(wanted) == 1 and wanted[0] == count:
            return (len(markup),)
    return _places(data, count, encoding, wanted)[0]


def _offsets_of(d, into: List[int]) -> None:
    into.append(d.position.utf16_offset)
    for i in range(d.note_count):
        _offsets_of(d.notes[i].contents, into)


def _diagnostic(d, places, at: List[int]) -> Diagnostic:
    """A diagnostic and its notes, their places the next ones of `places`
    (taken in the order _offsets_of gave them)."""
    i = at[0]
    at[0] += 1
    p = d.position
    position = Position(places[i], p.utf8_offset, p.utf16_offset, p.line, p.column)
    notes = tuple(_diagnostic(d.notes[k].contents, places, at) for k in range(d.note_count))
    return Diagnostic(_library.SEVERITIES.get(d.severity, "note"), d.message.decode("utf-8", "replace"), position, notes)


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
    (bytes that are not UTF-8), ValueError for an unknown format or line end
    or a title or name holding NUL (a lone surrogate in them is U+FFFD, as
    in the markup).
    """
    return _request(format, title, name, fragment, line_end, keep_bom, lint).convert(markup, report)


def _c_string(value: Optional[str], what: str) -> Optional[bytes]:
    """A str option as the library takes it: UTF-8 with no NUL."""
    if value is None:
        return None
    if not isinstance(value, str):
        raise TypeError("%s must be str or None, not %s" % (what, type(value).__name__))
    if "\0" in value:
        raise ValueError("%s holds a NUL character, which would end it early" % what)
    try:
        return value.encode("utf-8")
    except UnicodeEncodeError:
        # Lone surrogates: each one U+FFFD, as the markup shows them (and
        # a pair spelled as two code points one character, as there).
        return value.encode(_UTF16, "surrogatepass").decode(_UTF16, "replace").encode("utf-8")


_RESULT = ctypes.POINTER(_library.Result)


def _made(cls, fields):
    """An instance of a frozen dataclass with these fields, as its
    constructor makes it but without its object.__setattr__ for each
    field: 1.0 against 2.7 microseconds for an Outcome, a tenth of a small
    document's whole call (tests hold the two equal)."""
    made = object.__new__(cls)
    object.__setattr__(made, "__dict__", fields)
    return made
_requests = {}


def _request(*arguments) -> "_Request":
    """The request for these options, made once: most callers convert many
    documents alike."""
    try:
        request = _requests.get(arguments)
    except TypeError:  # an option of a type no request takes: _Request says which
        return _Request(*arguments)
    if request is None:
        request = _Request(*arguments)
        if len(_requests) >= 64:
            _requests.clear()
        _requests[arguments] = request
    return request


def _markup_data(markup: Markup):
    """The markup as the library takes it: (data, count, encoding)."""
    if isinstance(markup, str):
        data = markup.encode(_UTF16, "surrogatepass")
        return data, len(data) // 2, _library.ENCODING_UTF16
    if isinstance(markup, (bytes, bytearray, memoryview)):
        data = bytes(markup)
        return data, len(data), _library.ENCODING_UTF8
    raise TypeError("markup must be str or bytes, not %s" % type(markup).__name__)


class _Request:
    """The options of a conversion, checked and laid out once for the library.
    The structures are only read by it, so threads share them."""

    def __init__(self, format, title=None, name=None, fragment=False, line_end=None, keep_bom=False, lint=False):
        number = _format_number(format, fragment)
        if line_end not in _library.LINE_ENDS:
            raise ValueError("unknown line end %r: 'lf', 'crlf' or None" % (line_end,))
        # Kept referenced: the structures point into these bytes.
        self.strings = (_c_string(title, "title"), _c_string(name, "name"))
        self.options = [
            _library.Options(
                ctypes.sizeof(_library.Options), number, encoding, self.strings[0], self.strings[1],
                _library.LINE_ENDS[line_end], 1 if keep_bom else 0, 1 if lint else 0,
            )
            for encoding in (_library.ENCODING_UTF8, _library.ENCODING_UTF16)
        ]
        self.references = [ctypes.byref(options) for options in self.options]

    def convert(self, markup: Markup, report=None, outcome=True) -> Union[Conversion, str]:
        """The Conversion, or the output alone when `outcome` is false."""
        data, count, encoding = _markup_data(markup)
        options = self.references[encoding]
        failure = []
        if report is not None:
            options = _library.Options.from_buffer_copy(self.options[encoding])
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
            options = ctypes.byref(options)

        result = _RESULT()
        status = lib.tw_convert(data, count, options, ctypes.byref(result))
        try:
            if failure:
                raise failure[0]
            if status == _library.ERROR_ENCODING and result:
                error = result.contents.diagnostics[0].contents
                p = error.position
                index = _places(data, p.utf8_offset, encoding, [p.utf16_offset])[0][0]  # valid up to there
                message = "%s at byte %d" % (error.message.decode("utf-8", "replace"), p.utf8_offset)
                raise TintweaveError(status, message, Position(index, p.utf8_offset, p.utf16_offset, p.line, p.column))
            if status != _library.OK:
                raise TintweaveError(status, lib.tw_status_message(status).decode("ascii", "replace"))
            r = result.contents
            output = ctypes.string_at(r.output, r.output_size).decode("utf-8")
            if not outcome:
                return output
            stop = r.stop
            stop_utf16 = stop.utf16_offset
            diagnostics = ()
            if r.diagnostic_count:
                found = [r.diagnostics[i].contents for i in range(r.diagnostic_count)]
                wanted = [stop_utf16]
                for d in found:
                    _offsets_of(d, wanted)
                places = _indices(markup, data, count, encoding, wanted)
                at = [1]
                diagnostics = tuple(_diagnostic(d, places, at) for d in found)
                index = places[0]
            elif encoding == _library.ENCODING_UTF16 and (stop_utf16 == count or count == len(markup)):
                index = len(markup) if stop_utf16 == count else stop_utf16  # as _indices says it, without a list
            else:
                index = _places(data, count, encoding, [stop_utf16])[0][0]
            outcome = _made(Outcome, {
                "stop": index, "stop_utf8": stop.utf8_offset, "stop_utf16": stop_utf16,
                "hit": r.hit != 0, "full": r.full != 0,
            })
            return _made(Conversion, {"output": output, "outcome": outcome, "diagnostics": diagnostics})
        finally:
            lib.tw_result_free(result)


def convert(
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
) -> str:
    """Converts markup to `format` and returns the document; the options are
    convert_with_outcome's."""
    return _request(format, title, name, fragment, line_end, keep_bom, lint).convert(markup, report, False)


def runs(markup: Markup, **options) -> List[Run]:
    """The text runs as rendering inserted them, with their formats and
    where each stands in the markup (from the run table)."""
    table = json.loads(convert_with_outcome(markup, "json", **options).output)
    data, count, encoding = _markup_data(markup)
    wanted = []
    for run in table["runs"]:
        source = run["source"]
        wanted += (source["offset"], source["offset"] + source["length"])
    indices, utf8 = _places(data, count, encoding, wanted, utf8=True)
    return [
        Run(run["text"], run["bold"], run["italic"], run["underline"], run["strike"], run["color"],
            indices[2 * i], indices[2 * i + 1], utf8[2 * i], utf8[2 * i + 1])
        for i, run in enumerate(table["runs"])
    ]


def convert_many(
    markups: Sequence[Markup],
    format: str = "rtf",
    *,
    errors: str = "raise",
    threads: Optional[int] = None,
    **options,
) -> List[Union[str, Exception]]:
    """Converts each of `markups` as convert() does, on `threads` threads at
    once (the number of processors when None), and returns the documents in
    order.

    The options are convert()'s but `report`, which would interleave. With
    errors="raise", the first document (in order) that fails raises its
    error, and no document after the failing ones is begun; with
    errors="return", a document that fails has its exception in its place
    (a TintweaveError for markup the library refuses, a TypeError for one
    that is neither str nor bytes). The conversions run in the C library
    with the interpreter's lock released, so they share the processors;
    only the wrapping of each call is Python's. Options that are wrong
    raise at once, whatever `errors` says."""
    if errors not in ("raise", "return"):
        raise ValueError("errors must be 'raise' or 'return', not %r" % (errors,))
    if "report" in options:
        raise TypeError("convert_many takes no report: convert each document with its own")
    request = _Request(format, **options)
    markups = list(markups)
    results: List = [None] * len(markups)
    failed = []
    # Handed out in order, so that when one fails every earlier one has begun.
    indices = iter(range(len(markups)))

    def work():
        for i in indices:
            if failed and errors == "raise":
                return
            try:
                results[i] = request.convert(markups[i], outcome=False)
            except Exception as error:
                results[i] = error
                failed.append(i)

    count = min(threads or os.cpu_count() or 1, len(markups))
    if count <= 1:
        work()
    else:
        workers = [threading.Thread(target=work, name="tintweave-%d" % k, daemon=True) for k in range(count)]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
    if failed and errors == "raise":
        first = min(failed)
        error = results[first]
        if hasattr(error, "add_note"):  # Python 3.11
            error.add_note("converting markups[%d]" % first)
        raise error
    return results
