#!/usr/bin/env python3
"""Converts the markup of FILE COUNT times to RTF through the Python
package, as `c_api_repeat BYTES COUNT utf16` does through the C library,
for counting a call's instructions under callgrind: a run with COUNT 0
counts the interpreter and the import, and the difference over COUNT is one
call's. `outcome` makes each call convert_with_outcome (the places too).

    python_repeat.py FILE COUNT [outcome]
    (make_corpus mixed MEGABYTES > FILE, with 1024/1048576 for "1 KB")
"""

import sys

import tintweave


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[3:] not in ([], ["outcome"]):
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        markup = f.read()
    count = int(sys.argv[2])
    call = tintweave.convert_with_outcome if sys.argv[3:] else tintweave.convert
    written = 0
    for _ in range(count):
        result = call(markup, "rtf")
        written += len(result if isinstance(result, str) else result.output)
    print("%d code points of markup, %d conversions, %d characters of RTF" % (len(markup), count, written))
    return 0


if __name__ == "__main__":
    sys.exit(main())
