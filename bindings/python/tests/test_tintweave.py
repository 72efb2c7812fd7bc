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


@pytest.mark.parametrize("title", ["a\ud800b", "\udc00", "a\ud83d\ude00b", "\ud800\ud800", "日本"])
def test_a_title_and_name_show_lone_surrogates_as_the_markup_does(title):
    shown = tintweave.convert(title, "text")  # each lone surrogate one U+FFFD; a pair one character
    assert "<title>%s</title>" % shown in tintweave.convert("x", "html", title=title)
    assert '"input": "%s"' % shown in tintweave.convert("x", "json", name=title)


def test_a_nul_in_a_title_or_name_is_refused_not_cut():
    for option in ("title", "name"):
        with pytest.raises(ValueError, match="%s holds a NUL" % option):
            tintweave.convert("x", "html", **{option: "before\0after"})
        with pytest.raises(TypeError):
            tintweave.convert("x", "html", **{option: b"bytes"})


def test_places_come_from_the_library_for_str_and_bytes_alike():
    # Many astral characters and diagnostics far into the markup.
    markup = ("😀<font color=Red>日</font>\r\n" * 2000) + "<b>x"
    for given in (markup, markup.encode("utf-8")):
        c = tintweave.convert_with_outcome(given, "text", lint=True)
        assert markup[c.outcome.stop:] == "<b>x"
        assert c.outcome.stop_utf8 == len(markup[: c.outcome.stop].encode("utf-8"))
        assert len(c.diagnostics) == 2001
        for d in c.diagnostics + c.diagnostics[-1].notes:
            assert markup[d.position.index:].startswith(("Red", "<b>x")), d
            assert d.position.utf8 == len(markup[: d.position.index].encode("utf-8"))


@pytest.mark.parametrize("markup", ["日本<b>x</b>\r\n<i>y", "😀<b>x", "ab", "\ufeff赤<u>", "a\ud800<b>b"])
def test_the_shortcuts_to_places_and_outcomes_agree_with_their_plain_forms(markup):
    # String indices said without the library (no pair in the markup, or the
    # end) are the library's; outcomes made without their constructor are equal.
    data = markup.encode("utf-16-le", "surrogatepass")
    offsets = list(range(len(data) // 2 + 1))
    library = list(tintweave._places(data, len(data) // 2, 1, offsets)[0])
    assert list(tintweave._indices(markup, data, len(data) // 2, 1, offsets)) == library
    assert list(tintweave._indices(markup, data, len(data) // 2, 1, [len(data) // 2])) == library[-1:]
    for lint in (False, True):
        c = tintweave.convert_with_outcome(markup, "text", lint=lint)
        assert c.outcome.stop == library[c.outcome.stop_utf16]
        plain = tintweave.Outcome(c.outcome.stop, c.outcome.stop_utf8, c.outcome.stop_utf16, c.outcome.hit,
                                  c.outcome.full)
        assert (c.outcome, repr(c.outcome), hash(c.outcome)) == (plain, repr(plain), hash(plain))
        assert c == tintweave.Conversion(c.output, plain, c.diagnostics)
        with pytest.raises(AttributeError):
            c.outcome.stop = 0  # still frozen


def test_the_readme_runs_as_written():
    failures, tried = doctest.testfile(os.path.join(HERE, "README.md"), module_relative=False)
    assert tried > 5 and failures == 0


def test_versions_agree():
    with open(os.path.join(SOURCES, "CMakeLists.txt"), encoding="utf-8") as f:
        project = next(line for line in f if line.startswith("project("))
    assert "VERSION %s " % tintweave.__version__ in project
    assert tintweave.library_version() == tintweave.__version__
