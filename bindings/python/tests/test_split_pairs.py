"""Surrogate pairs that tags split, held to the table every surface shares
(tests/data/split_pairs.json), and a report callable that stops the
conversion, which is never called again.

Needs TINTWEAVE_LIBRARY and TINTWEAVE_SOURCES (the repository)."""

import json
import os
import re

import pytest

import tintweave

SOURCES = os.environ["TINTWEAVE_SOURCES"]


def _table():
    with open(os.path.join(SOURCES, "tests", "data", "split_pairs.json"), encoding="utf-8") as f:
        return json.load(f)["cases"]


def _markup(notation):
    """The table's notation: \\uXXXX is one UTF-16 unit, a lone surrogate too."""
    return re.sub(r"\\u([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), notation)


CASES = _table()


@pytest.mark.parametrize("case", CASES, ids=[c["name"] for c in CASES])
def test_each_half_lone_in_its_run_is_u_fffd_in_every_format(case):
    markup = _markup(case["markup"])
    assert tintweave.convert(markup, "text", line_end="lf") == case["text"]
    assert tintweave.convert(markup, "ansi") == case["ansi"]
    assert tintweave.convert(markup, "rtf") == case["rtf"]
    assert tintweave.convert(markup, "html") == case["html"]
    table = json.loads(tintweave.convert(markup, "json"))["runs"]
    for run in table:
        del run["source"]
    assert table == case["runs"]
    found = tintweave.runs(markup)
    assert [(r.text, r.bold, r.color) for r in found] == [(r["text"], r["bold"], r["color"]) for r in case["runs"]]


class _Stop(Exception):
    pass


def test_a_report_callable_that_raised_is_never_called_again():
    markup = "a<b>b<i>c</i></b><font color=red>d<u>e</u></font>\r\n" * 4000
    pieces = []
    tintweave.convert(markup, "text", report=pieces.append)
    assert len(pieces) > 40, "a conversion of many calls"
    for stop in range(1, len(pieces) + 1):
        calls = 0

        def report(_piece):
            nonlocal calls
            calls += 1
            if calls == stop:
                raise _Stop()

        with pytest.raises(_Stop):
            tintweave.convert(markup, "text", report=report)
        assert calls == stop, "called after the call that raised"
