# Shared by the scripts: installs Debian packages that are missing.
# shellcheck shell=bash

# ensure_packages PACKAGE...: apt-get installs those not yet installed.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # Waits for another apt run (a second script, the system's own updates)
  # instead of failing on its lock.
  local wait=(-o DPkg::Lock::Timeout=600)
  "${sudo[@]}" apt-get "${wait[@]}" update -qq
  # Through env, as sudo drops the caller's environment. DEBCONF_NOWARNINGS
  # keeps debconf's remarks (no apt-utils: configuration delayed) off the
  # screen.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes \
    apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# What a native build needs, with its tests: GoogleTest, nlohmann's JSON
# library (the tests read the JSON the program writes) and libutf8proc (the
# display-width table is checked against it).
core_packages=(cmake ninja-build g++ libboost-dev googletest libgtest-dev libgmock-dev pkgconf libxcb1-dev
               nlohmann-json3-dev libutf8proc-dev)

# What the Windows build and its runs under Wine need.
windows_packages=(
  cmake ninja-build python3
  g++-mingw-w64-x86-64-posix  # the compiler, with the posix thread model
  libboost-dev                # Spirit classic, header-only
  googletest                  # its sources, built for Windows
  nlohmann-json3-dev          # header-only, read by the tests from the host
  wine wine64 fonts-wine      # the test runtime and its own fonts
  fonts-wqy-microhei          # Japanese glyphs for the dialogs' font
  xvfb xauth                  # a display for the dialog tests
)

# configure_and_build PRESET: configures and builds a preset. It configures
# every time (a second configure of a ready tree takes a second or two), so
# that a tool or package installed since the last run is found: CMake keeps a
# NOTFOUND result in the cache and looks again only when it configures.
configure_and_build() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset"
}

# ensure_npm: Node.js and npm. Debian's npm, unless a Node.js that carries its
# own npm is installed: such a one conflicts with Debian's.
ensure_npm() {
  ensure_packages nodejs
  command -v npm >/dev/null || ensure_packages npm
}

# run_ctest PRESET [CTEST-ARGS...]: runs a preset's tests, then names each
# test that skipped with its reason, which ctest's own summary leaves out
# (GoogleTest's skip message, or the last line a skipping program wrote).
run_ctest() {
  local preset=$1
  shift
  local junit=$PWD/build/$preset/last-tests.junit.xml
  rm -f "$junit"
  ctest --preset "$preset" --output-junit "$junit" "$@"
  python3 - "$junit" <<'PY'
import sys
import xml.etree.ElementTree as ET

for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.find("skipped") is None:
        continue
    lines = [l for l in (case.findtext("system-out") or "").splitlines() if l.strip()]
    said = [l for l in lines if not l.startswith("[")]
    reason = next((lines[i + 1] for i, l in enumerate(lines[:-1]) if l.endswith(": Skipped")), None)
    print(f"skipped: {case.get('name')}: {reason or (said[-1] if said else 'no reason given')}")
PY
}
