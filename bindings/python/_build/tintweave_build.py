"""A build backend of the package's own (PEP 517 and 660), so that `pip
install` needs nothing from the network: the package is Python over ctypes,
and a wheel is a zip file with three files of metadata.

The version is the build's (the project() line of the repository's
CMakeLists.txt, or an sdist's PKG-INFO), never written here again. With
TINTWEAVE_LIBRARY naming a built C library (or config setting `library`),
the wheel holds that library beside the package and is tagged for this
platform; without, it is pure Python and uses the library installed."""

import base64
import hashlib
import io
import os
import re
import sys
import sysconfig
import tarfile
import zipfile

try:
    import tomllib
except ImportError:  # Python before 3.11
    tomllib = None

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGE = "tintweave"
# The name the package loads a library held beside it by (tintweave/_library.py).
BUNDLED_NAMES = {"win32": "tintweave.dll", "darwin": "libtintweave.1.dylib"}


class BuildError(Exception):
    """What the build cannot do, with what to do about it."""


def _project():
    path = os.path.join(HERE, "pyproject.toml")
    if tomllib is not None:
        with open(path, "rb") as f:
            return tomllib.load(f)["project"]
    # The few plain "key = "value"" lines this file holds, for older Pythons.
    project, inside = {}, False
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                inside = line == "[project]"
            elif inside and "=" in line and line.split("=", 1)[1].strip().startswith('"'):
                key, value = line.split("=", 1)
                project[key.strip()] = value.strip().strip('"')
    return project


def _version():
    """The build's version: an sdist's PKG-INFO, else the repository's CMakeLists.txt."""
    pkg_info = os.path.join(HERE, "PKG-INFO")
    if os.path.exists(pkg_info):
        with open(pkg_info, encoding="utf-8") as f:
            found = re.search(r"^Version: (\S+)$", f.read(), re.M)
    else:
        cmake = os.path.join(HERE, "..", "..", "CMakeLists.txt")
        if not os.path.exists(cmake):
            raise BuildError("the version is the build's: build from the repository's bindings/python or from an sdist")
        with open(cmake, encoding="utf-8") as f:
            found = re.search(r"^project\(tintweave VERSION (\S+)", f.read(), re.M)
    if not found:
        raise BuildError("no version found in the build's files")
    return found.group(1)


def _metadata(project, version):
    lines = [
        "Metadata-Version: 2.1",
        "Name: " + project["name"],
        "Version: " + version,
        "Summary: " + project.get("description", ""),
        "License: MIT",
        "Author: The Tintweave authors",
        "Requires-Python: " + project.get("requires-python", ">=3.8"),
        "Description-Content-Type: text/markdown",
    ]
    with open(os.path.join(HERE, "README.md"), encoding="utf-8") as f:
        return "\n".join(lines) + "\n\n" + f.read()


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode("ascii")
    return "%s,sha256=%s,%d" % (name, digest, len(data))


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def _licence():
    # An sdist holds it; in the repository it is two folders up (pip builds in place).
    for path in (os.path.join(HERE, "LICENSE"), os.path.join(HERE, "..", "..", "LICENSE")):
        if os.path.exists(path):
            return _read(path)
    return None


def _package_files():
    folder = os.path.join(HERE, PACKAGE)
    return [
        ("%s/%s" % (PACKAGE, name), _read(os.path.join(folder, name)))
        for name in sorted(os.listdir(folder))
        if (name.endswith(".py") and name != "_version.py") or name == "py.typed"
    ]


def _library(config_settings, version):
    """The C library to put in the wheel, checked to be ours of this version; None for none."""
    path = (config_settings or {}).get("library") or os.environ.get("TINTWEAVE_LIBRARY")
    if not path:
        return None
    import ctypes

    fix = "set TINTWEAVE_LIBRARY to a built libtintweave.so.1 (e.g. build/linux/api/libtintweave.so.1), or unset it"
    try:
        library = ctypes.CDLL(os.path.abspath(path))
    except OSError as error:
        reason = "no such file" if not os.path.exists(path) else str(error)
        raise BuildError("TINTWEAVE_LIBRARY names %s, which cannot be loaded (%s): %s" % (path, reason, fix)) from None
    if not hasattr(library, "tw_version") or not hasattr(library, "tw_code_points"):
        raise BuildError("TINTWEAVE_LIBRARY names %s, which is not the Tintweave C library: %s" % (path, fix))
    library.tw_version.restype = ctypes.c_char_p
    found = library.tw_version().decode("ascii")
    if found != version:
        raise BuildError("TINTWEAVE_LIBRARY names %s, of version %s, not this package's %s: %s" % (path, found, version, fix))
    return _read(path)


def _write_wheel(wheel_directory, files, tag, purelib):
    project = _project()
    version = _version()
    dist_info = "%s-%s.dist-info" % (PACKAGE, version)
    name = "%s-%s-%s.whl" % (PACKAGE, version, tag)
    files = list(files)
    files.append((dist_info + "/METADATA", _metadata(project, version).encode("utf-8")))
    wheel = "Wheel-Version: 1.0\nGenerator: tintweave_build\nRoot-Is-Purelib: %s\nTag: %s\n" % (
        "true" if purelib else "false", tag)
    files.append((dist_info + "/WHEEL", wheel.encode("ascii")))
    licence = _licence()
    if licence is not None:
        files.append((dist_info + "/LICENSE", licence))
    record = [_record_line(n, d) for n, d in files] + [dist_info + "/RECORD,,"]
    files.append((dist_info + "/RECORD", ("\n".join(record) + "\n").encode("utf-8")))
    with zipfile.ZipFile(os.path.join(wheel_directory, name), "w", zipfile.ZIP_DEFLATED) as archive:
        for file, data in files:
            info = zipfile.ZipInfo(file, (2026, 1, 1, 0, 0, 0))
            # Read and execute for all where it is a library, read elsewhere.
            info.external_attr = (0o755 if file.endswith((".so.1", ".dll", ".dylib")) else 0o644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
    return name


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def get_requires_for_build_editable(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    version = _version()
    files = _package_files()
    files.append(("%s/_version.py" % PACKAGE, ('version = "%s"\n' % version).encode("ascii")))
    library = _library(config_settings, version)
    if library is None:
        return _write_wheel(wheel_directory, files, "py3-none-any", True)
    files.append(("%s/%s" % (PACKAGE, BUNDLED_NAMES.get(sys.platform, "libtintweave.so.1")), library))
    # Python 3 of any version and ABI (ctypes), this platform's machine code.
    platform = re.sub(r"[^A-Za-z0-9]", "_", sysconfig.get_platform())
    return _write_wheel(wheel_directory, files, "py3-none-" + platform, False)


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    # The sources themselves on the path: edits take effect with no reinstall,
    # and the library is found as from the sources (TINTWEAVE_LIBRARY or installed).
    return _write_wheel(wheel_directory, [("%s.pth" % PACKAGE, (HERE + "\n").encode("utf-8"))], "py3-none-any", True)


def build_sdist(sdist_directory, config_settings=None):
    version = _version()
    base = "%s-%s" % (PACKAGE, version)
    files = [(name, _read(os.path.join(HERE, name))) for name in ("pyproject.toml", "README.md")]
    files.append(("_build/tintweave_build.py", _read(os.path.abspath(__file__))))
    files += _package_files()
    licence = _licence()
    if licence is not None:
        files.append(("LICENSE", licence))
    files.append(("PKG-INFO", _metadata(_project(), version).encode("utf-8")))
    name = base + ".tar.gz"
    with tarfile.open(os.path.join(sdist_directory, name), "w:gz", format=tarfile.PAX_FORMAT) as archive:
        for file, data in files:
            info = tarfile.TarInfo("%s/%s" % (base, file))
            info.size = len(data)
            info.mode = 0o644
            info.mtime = 1767225600  # 2026-01-01: the same bytes from the same sources
            archive.addfile(info, io.BytesIO(data))
    return name
