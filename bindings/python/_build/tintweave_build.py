"""A build backend of the package's own (PEP 517), so that `pip install`
needs nothing from the network: the package is pure Python, and a wheel is
a zip file with three files of metadata. Reads the metadata from
pyproject.toml's [project] table."""

import base64
import hashlib
import os
import zipfile

try:
    import tomllib
except ImportError:  # Python before 3.11
    tomllib = None

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGE = "tintweave"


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


def _metadata(project):
    lines = [
        "Metadata-Version: 2.1",
        "Name: " + project["name"],
        "Version: " + project["version"],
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


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    project = _project()
    dist_info = "%s-%s.dist-info" % (PACKAGE, project["version"])
    name = "%s-%s-py3-none-any.whl" % (PACKAGE, project["version"])
    files = []
    for file in sorted(os.listdir(os.path.join(HERE, PACKAGE))):
        if file.endswith(".py") or file == "py.typed":
            with open(os.path.join(HERE, PACKAGE, file), "rb") as f:
                files.append(("%s/%s" % (PACKAGE, file), f.read()))
    files.append((dist_info + "/METADATA", _metadata(project).encode("utf-8")))
    files.append((dist_info + "/WHEEL", b"Wheel-Version: 1.0\nGenerator: tintweave_build\nRoot-Is-Purelib: true\nTag: py3-none-any\n"))
    # The repository's licence, two folders up (pip builds in place).
    licence = os.path.join(HERE, "..", "..", "LICENSE")
    if os.path.exists(licence):
        with open(licence, "rb") as f:
            files.append((dist_info + "/LICENSE", f.read()))
    record = [_record_line(n, d) for n, d in files] + [dist_info + "/RECORD,,"]
    files.append((dist_info + "/RECORD", ("\n".join(record) + "\n").encode("utf-8")))
    with zipfile.ZipFile(os.path.join(wheel_directory, name), "w", zipfile.ZIP_DEFLATED) as wheel:
        for file, data in files:
            wheel.writestr(file, data)
    return name
