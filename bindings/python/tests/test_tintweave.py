"""The Python package against the command line and its own promises.

Needs TINTWEAVE_LIBRARY (the freshly built library), TINTWEAVE_PROGRAM (the
command line of the same build) and TINTWEAVE_SOURCES (the repository)."""

import doctest
import os
import subprocess

import pytest

import tintweave

PROGRAM = os.environ["TINTWEAVE_PROGRAM"]
SOURCES = os.environ["TINTWEAVE_SOURCES"]
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# format, convert()'s options, the command line's options and file extension
CASES = [
    ("rtf", {}, [], "rtf"),
    ("html", {}, [], "html"),
    ("html", {"fragment": True}, ["--fragment"], "html"),
    ("text", {"line_end": "lf"}, [], "txt"),
    ("json", {"name": "<stdin>"}, [], "json"),
    ("json", {"name": "<stdin>", "lint": True}, ["--lint"], "json"),
]


def corpus():
    folder = os.path.join(SOURCES, "fuzz", "corpus")
    return [os.path.join(folder, name) for name in sorted(os.listdir(folder))]


def cli(markup_bytes, tmp_path, extension, options=()):
    """The command line's document and console for markup on its standard input."""
    out = tmp_path / ("out." + extension)
    run = subprocess.run([PROGRAM, *options, "-", "-o", str(out)], input=markup_bytes, capture_output=True)
    # utf-8-sig: a fragment's file starts with the byte order mark, which the str returned has no use for.
    return run.returncode, out.read_bytes().decode("utf-8-sig") if out.exists() else None, run.stdout.decode("utf-8")


@pytest.mark.parametrize("path", corpus(), ids=os.path.basename)
def test_outputs_and_console_equal_the_command_line(path, tmp_path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        markup = data.decode("utf-8")
    except UnicodeDecodeError:
        pytest.skip("not UTF-8: the command line refuses it")
    for format, options, cli_options, extension in CASES:
        label = "%s %s" % (format, options)
        status, expected, console = cli(data, tmp_path, extension, cli_options)
        if status == 2:
            pytest.skip("the command line refuses it")
        pieces = []
        assert tintweave.convert(markup, format, report=pieces.append, **options) == expected, label
        assert "".join(pieces) == console, label
        # bytes of UTF-8 and a str give the same document
        assert tintweave.convert(data, format, **options) == expected, label


@pytest.mark.parametrize(
    "markup, stop, stop_utf8, stop_utf16",
    [
        ("ab<b>x", 2, 2, 2),
        ("a\r\nb\r\n<i>x", 6, 6, 6),
        ("日本語<u>x", 3, 9, 3),
        ("😀😀<s>x", 2, 8, 4),
        ("赤😀\r\n<font color=red>x", 4, 9, 5),
    ],
)
def test_offsets_in_code_points_and_utf8_bytes(markup, stop, stop_utf8, stop_utf16):
    for given in (markup, markup.encode("utf-8")):
        outcome = tintweave.convert_with_outcome(given, "text").outcome
        assert (outcome.stop, outcome.stop_utf8, outcome.stop_utf16) == (stop, stop_utf8, stop_utf16)
        assert (outcome.hit, outcome.full) == (True, False)
    assert markup[stop:].startswith("<")
    assert markup.encode("utf-8")[stop_utf8:].startswith(b"<")


def test_matched_in_full_and_not_at_all():
    full = tintweave.convert_with_outcome("<b>x</b>", "text").outcome
    assert (full.full, full.hit, full.stop) == (True, True, 8)
    none = tintweave.convert_with_outcome("</b>", "text").outcome
    assert (none.full, none.hit) == (False, False)


def test_refusals_raise_with_the_library_message():
    with pytest.raises(tintweave.TintweaveError, match=r"^invalid UTF-8 at byte 3$") as raised:
        tintweave.convert(b"abc\xff<b>", "rtf")
    assert raised.value.status == 2
    assert (raised.value.position.utf8, raised.value.position.index, raised.value.position.column) == (3, 3, 4)
    with pytest.raises(ValueError, match="unknown format 'pdf'"):
        tintweave.convert("x", "pdf")
    with pytest.raises(TypeError):
        tintweave.convert(42)


def test_format_names_in_any_case_and_lone_surrogates():
    assert tintweave.convert("<b>x</b>", "TEXT") == tintweave.convert("<b>x</b>", "text")
    # A str may hold what no UTF-8 can; the text writer shows U+FFFD.
    assert tintweave.convert("a\ud800b", "text") == "a\ufffdb"


def test_an_exception_in_the_report_callable_stops_the_conversion_and_reaches_the_caller():
    calls = []

    def fail(piece):
        calls.append(piece)
        raise KeyError("stop")

    with pytest.raises(KeyError):
        tintweave.convert("<b>x</b>" * 1000, report=fail)
    assert len(calls) == 1


def test_diagnostics_and_runs_with_places_as_string_indices():
    markup = "😀\r\n<font color=RED>赤</font><b>x"
    c = tintweave.convert_with_outcome(markup, "text", lint=True)
    assert [(d.severity, d.position.index) for d in c.diagnostics] == [("note", 15), ("warning", 27)]
    warning = c.diagnostics[1]
    assert markup[warning.position.index:] == "<b>x"
    assert warning.position.utf8 == len(markup[:27].encode("utf-8"))
    assert (warning.position.line, warning.position.column) == (2, 25)
    assert [n.message for n in warning.notes] == ["<b> opened here is never closed"]
    assert "case-sensitive" in c.diagnostics[0].message
    found = tintweave.runs(markup)
    assert [r.text for r in found] == ["😀\n", "赤", "x"]
    for r in found:
        assert markup[r.start:r.end].replace("\r\n", "\n") == r.text
        assert markup.encode("utf-8")[r.start_utf8:r.end_utf8].decode("utf-8").replace("\r\n", "\n") == r.text
    assert found[1].color == "#000000" and found[2].bold


def test_options_title_line_ends_and_the_byte_order_mark():
    assert "{\\title Mine}" in tintweave.convert("x", title="Mine")
    assert tintweave.convert("a\nb", "text", line_end="crlf") == "a\r\nb"
    assert tintweave.convert("\ufeffx", "text") == "x"
    assert tintweave.convert("\ufeffx", "text", keep_bom=True) == "\ufeffx"
    with pytest.raises(ValueError):
        tintweave.convert("x", "text", line_end="cr")
    with pytest.raises(ValueError):
        tintweave.convert("x", "rtf", fragment=True)


def test_the_readme_runs_as_written():
    failures, tried = doctest.testfile(os.path.join(HERE, "README.md"), module_relative=False)
    assert tried > 5 and failures == 0


def test_versions_agree():
    with open(os.path.join(SOURCES, "CMakeLists.txt"), encoding="utf-8") as f:
        project = next(line for line in f if line.startswith("project("))
    assert "VERSION %s " % tintweave.__version__ in project
    assert tintweave.library_version() == tintweave.__version__
