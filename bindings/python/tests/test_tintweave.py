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

EXTENSIONS = {"rtf": "rtf", "html": "html", "text": "txt"}


def corpus():
    folder = os.path.join(SOURCES, "fuzz", "corpus")
    return [os.path.join(folder, name) for name in sorted(os.listdir(folder))]


def cli(markup_bytes, tmp_path, extension):
    """The command line's document and console for markup on its standard input."""
    out = tmp_path / ("out." + extension)
    run = subprocess.run([PROGRAM, "-", "-o", str(out)], input=markup_bytes, capture_output=True)
    return run.returncode, out.read_bytes().decode("utf-8") if out.exists() else None, run.stdout.decode("utf-8")


@pytest.mark.parametrize("path", corpus(), ids=os.path.basename)
def test_outputs_and_console_equal_the_command_line(path, tmp_path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        markup = data.decode("utf-8")
    except UnicodeDecodeError:
        pytest.skip("not UTF-8: the command line refuses it")
    for format, extension in EXTENSIONS.items():
        status, expected, console = cli(data, tmp_path, extension)
        if status == 2:
            pytest.skip("the command line refuses it")
        if format == "rtf":
            # The command line titles the document after its input; the library gives no title.
            expected = expected.replace("{\\info{\\title Tintweave}}", "", 1)
        pieces = []
        assert tintweave.convert(markup, format, report=pieces.append) == expected, format
        assert "".join(pieces) == console, format
        # bytes of UTF-8 and a str give the same document
        assert tintweave.convert(data, format) == expected, format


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
    assert raised.value.offset == 3 and raised.value.status == 2
    with pytest.raises(ValueError, match="unknown format 'pdf'"):
        tintweave.convert("x", "pdf")
    with pytest.raises(TypeError):
        tintweave.convert(42)


def test_format_names_in_any_case_and_lone_surrogates():
    assert tintweave.convert("<b>x</b>", "TEXT") == tintweave.convert("<b>x</b>", "text")
    # A str may hold what no UTF-8 can; the text writer shows U+FFFD.
    assert tintweave.convert("a\ud800b", "text") == "a\ufffdb"


def test_an_exception_in_the_report_callable_reaches_the_caller():
    def fail(_piece):
        raise KeyError("stop")

    with pytest.raises(KeyError):
        tintweave.convert("<b>x</b>", report=fail)


def test_the_readme_runs_as_written():
    failures, tried = doctest.testfile(os.path.join(HERE, "README.md"), module_relative=False)
    assert tried > 5 and failures == 0


def test_versions_agree():
    with open(os.path.join(SOURCES, "CMakeLists.txt"), encoding="utf-8") as f:
        project = next(line for line in f if line.startswith("project("))
    assert "VERSION %s " % tintweave.__version__ in project
    assert tintweave.library_version() == tintweave.__version__
