"""The package's own build backend (wheels with and without the library,
sdists, editable installs) and the messages for a library that is missing
or wrong."""

import ctypes.util
import os
import subprocess
import sys
import tarfile
import zipfile

import pytest

import tintweave

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIBRARY = os.environ["TINTWEAVE_LIBRARY"]
sys.path.insert(0, os.path.join(HERE, "_build"))
import tintweave_build  # noqa: E402

VERSION = tintweave.__version__
CONFIG = {"library": LIBRARY}


def test_a_wheel_with_the_library_holds_it_and_the_builds_version(tmp_path, monkeypatch):
    monkeypatch.delenv("TINTWEAVE_LIBRARY")
    name = tintweave_build.build_wheel(str(tmp_path), CONFIG)
    assert name.startswith("tintweave-%s-py3-none-linux_" % VERSION) and name.endswith(".whl")
    with zipfile.ZipFile(tmp_path / name) as wheel:
        names = wheel.namelist()
        with open(LIBRARY, "rb") as f:
            assert wheel.read("tintweave/libtintweave.so.1") == f.read()
        assert wheel.read("tintweave/_version.py") == ('version = "%s"\n' % VERSION).encode()
        assert "Root-Is-Purelib: false" in wheel.read("tintweave-%s.dist-info/WHEEL" % VERSION).decode()
        assert "Version: %s\n" % VERSION in wheel.read("tintweave-%s.dist-info/METADATA" % VERSION).decode()
        record = wheel.read("tintweave-%s.dist-info/RECORD" % VERSION).decode()
    assert sorted(line.split(",")[0] for line in record.splitlines()) == sorted(names)
    # Without a library: pure Python, over the one installed.
    assert tintweave_build.build_wheel(str(tmp_path), {}) == "tintweave-%s-py3-none-any.whl" % VERSION


def test_an_sdist_builds_the_same_wheel_away_from_the_repository(tmp_path):
    name = tintweave_build.build_sdist(str(tmp_path))
    assert name == "tintweave-%s.tar.gz" % VERSION
    with tarfile.open(tmp_path / name) as sdist:
        sdist.extractall(tmp_path / "unpacked")
    unpacked = tmp_path / "unpacked" / ("tintweave-%s" % VERSION)
    for file in ("PKG-INFO", "LICENSE", "README.md", "pyproject.toml", "tintweave/__init__.py", "tintweave/py.typed"):
        assert (unpacked / file).is_file(), file
    assert not (unpacked / "tintweave" / "_version.py").exists()
    # Its own backend, reading the version from PKG-INFO: no CMakeLists.txt there.
    run = subprocess.run(
        [sys.executable, "-c", "import sys, tintweave_build as b; print(b.build_wheel(sys.argv[1], {'library': sys.argv[2]}))",
         str(tmp_path), LIBRARY],
        cwd=str(unpacked / "_build"), capture_output=True, text=True, env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"),
    )
    assert run.returncode == 0, run.stderr
    assert run.stdout.startswith("tintweave-%s-py3-none-linux_" % VERSION)


def test_an_editable_wheel_puts_the_sources_on_the_path(tmp_path):
    name = tintweave_build.build_editable(str(tmp_path))
    with zipfile.ZipFile(tmp_path / name) as wheel:
        assert wheel.read("tintweave.pth").decode().strip() == HERE


@pytest.mark.parametrize("given", ["/nonexistent/libtintweave.so.1", os.path.join(HERE, "README.md"), "libm"])
def test_a_wrong_library_is_named_with_the_fix(given, tmp_path):
    if given == "libm":
        given = ctypes.util.find_library("m")  # a library, but not ours
    env = dict(os.environ, TINTWEAVE_LIBRARY=given, PYTHONDONTWRITEBYTECODE="1")
    run = subprocess.run([sys.executable, "-c", "import tintweave"], env=env, capture_output=True, text=True)
    last = run.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError: tintweave: TINTWEAVE_LIBRARY names %s, which " % given), run.stderr
    assert last.endswith("set TINTWEAVE_LIBRARY to the path of a built libtintweave.so.1 "
                         "(e.g. build/linux/api/libtintweave.so.1), or unset it")
    assert "OSError" not in run.stderr
    # The backend refuses it as clearly, before writing a wheel.
    with pytest.raises(tintweave_build.BuildError, match="TINTWEAVE_LIBRARY names %s, which" % given):
        tintweave_build.build_wheel(str(tmp_path), {"library": given})
    assert os.listdir(tmp_path) == []
