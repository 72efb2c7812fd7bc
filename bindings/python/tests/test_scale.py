"""Many documents: convert_many, errors that cross process boundaries, a
process pool and a Dask cluster, each against the command line."""

import multiprocessing
import os
import pickle
import subprocess
import sys

import pytest

import tintweave

PROGRAM = os.environ["TINTWEAVE_PROGRAM"]
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEEP = "<b>" * 3000 + "x"  # deep enough for the library's own parser thread
BAD = b"ok\xffno"  # not UTF-8


def documents(count):
    """`count` small documents of varied shapes, every 97th not UTF-8."""
    shapes = [
        "plain %d",
        "<b>bold %d</b> <i>it</i>",
        "<font color=red>赤 %d</font><u>😀</u>",
        "a\r\nb %d<s>struck",
        "%d</b> not matched in full",
    ]
    out = []
    for i in range(count):
        out.append(BAD if i % 97 == 50 else (shapes[i % len(shapes)] % i).encode("utf-8"))
    return out


def command_line(markup_bytes, format="rtf"):
    run = subprocess.run([PROGRAM, "-q", "-f", format, "-", "-o", "-"], input=markup_bytes, capture_output=True)
    return run.returncode, run.stdout.decode("utf-8")


def test_the_error_pickles_whole():
    with pytest.raises(tintweave.TintweaveError) as raised:
        tintweave.convert(BAD)
    error = raised.value
    error.add_note("a note")
    again = pickle.loads(pickle.dumps(error))
    assert type(again) is tintweave.TintweaveError
    assert (again.status, str(again), again.position) == (error.status, str(error), error.position)
    assert again.position.utf8 == 2 and again.__notes__ == ["a note"]


@pytest.mark.parametrize("threads", [1, 3])
def test_convert_many_equals_convert_in_order_with_errors_in_place(threads):
    docs = documents(300) + ["<b>str</b>", 42]
    got = tintweave.convert_many(docs, "text", errors="return", threads=threads, line_end="lf")
    assert len(got) == len(docs)
    for doc, result in zip(docs, got):
        if doc == BAD:
            assert isinstance(result, tintweave.TintweaveError) and result.position.utf8 == 2
        elif doc == 42:
            assert isinstance(result, TypeError)
        else:
            assert result == tintweave.convert(doc, "text", line_end="lf")
    # The first failure in order is raised, whichever thread met it.
    with pytest.raises(tintweave.TintweaveError) as raised:
        tintweave.convert_many(docs, "rtf", threads=threads)
    assert raised.value.__notes__ == ["converting markups[50]"]


def test_convert_many_refuses_wrong_options_at_once():
    for bad in ({"errors": "ignore"}, {"report": print}, {"colour": 1}, {"title": "a\0b"}):
        with pytest.raises((ValueError, TypeError)):
            tintweave.convert_many(["x"], "text", **bad)
    assert tintweave.convert_many([], "text") == []


def _convert_or_error(markup):
    try:
        return tintweave.convert(markup, "rtf")
    except tintweave.TintweaveError as error:
        return error


def test_a_forked_pool_gets_the_real_error_and_parses_deep_markup():
    # The parent has made the library's parser thread; forked children make their own.
    tintweave.convert(DEEP, "text")
    docs = documents(120)
    with multiprocessing.get_context("fork").Pool(2) as pool:
        # Before errors pickled, this hung for ever: the pool could not rebuild the error.
        with pytest.raises(tintweave.TintweaveError) as raised:
            pool.map_async(tintweave.convert, docs).get(timeout=60)
        assert raised.value.status == 2 and raised.value.position.utf8 == 2
        assert pool.map_async(tintweave.convert, [DEEP] * 4, chunksize=1).get(timeout=60) == [
            tintweave.convert(DEEP)
        ] * 4
        got = pool.map_async(_convert_or_error, docs, chunksize=10).get(timeout=60)
    for i in (0, 1, 2, 3, 4, 50, 119):
        status, expected = command_line(docs[i])
        if status == 0:
            assert got[i] == expected, i
        else:
            assert isinstance(got[i], tintweave.TintweaveError), i


def test_the_dask_example_on_a_local_cluster_equals_the_command_line(tmp_path):
    pytest.importorskip("distributed")
    folder = tmp_path / "in"
    folder.mkdir()
    docs = documents(20000)
    for i, doc in enumerate(docs):
        (folder / ("doc%05d.txt" % i)).write_bytes(doc)
    (folder / "unreadable.txt").mkdir()  # a name that cannot be read, its error kept too
    example = os.path.join(HERE, "examples", "dask_convert.py")
    bad = sorted("doc%05d.txt" % i for i, doc in enumerate(docs) if doc == BAD)
    for how, out in (["--workers", "2"], tmp_path / "dask"), (["--workers", "2", "--pool"], tmp_path / "pool"):
        run = subprocess.run([sys.executable, example, str(folder), str(out), *how],
                             capture_output=True, text=True, timeout=600)
        assert run.returncode == 2, run.stderr  # some documents failed, and said so
        failed = run.stdout.splitlines()[:-1]
        assert [line.split(":")[0] for line in failed] == bad + ["unreadable.txt"], how
        assert all(line.endswith(": invalid UTF-8 at byte 2") for line in failed[:-1]), how
        assert run.stdout.splitlines()[-1] == "%d documents, %d converted, %d failed" % (
            len(docs) + 1, len(docs) - len(bad), len(bad) + 1)
        for i in list(range(0, len(docs), 997)) + [50, len(docs) - 1]:
            status, expected = command_line(docs[i])
            written = out / ("doc%05d.rtf" % i)
            if status == 0:
                assert written.read_text(encoding="utf-8") == expected, (how, i)
            else:
                assert status == 2 and not written.exists(), (how, i)
