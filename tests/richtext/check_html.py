#!/usr/bin/env python3
"""Reads the pages that html_pages wrote as two kinds of client do.

- An HTML5 parser (html5lib, strict): no parse error at all.
- A reader without CSS: each line's text, white space collapsed as HTML
  does, equals the document's line collapsed alike, so no text is lost.
- Headless Chromium: the content's innerText equals the text output, VT and
  FF read as line feeds (spaces, tabs and each line break exactly); every
  character's computed bold, italic, underline, strikeout, colour, size and
  language equal the document's format.

Each document is read as a page and as the clipboard's fragment.

Usage: check_html.py PAGES-DIRECTORY [CHROMIUM]
Exit status 0 when all pages pass, 1 on a difference, 77 when html5lib or
Chromium is missing.
"""

import html
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

try:
    import html5lib
except ImportError:
    print("html5lib is not installed", file=sys.stderr)
    sys.exit(77)

# Collects the content's innerText and the computed format of every
# character, line by line, into <pre id="tintweave-result"> as JSON: a <br>
# ends a line, and so does the start of every block but the first.
PROBE = """<script>
const content = document.querySelector('body > div');
const lines = [];
let line = [];
content.querySelectorAll(':scope > div').forEach((block, b) => {
  if (b > 0) { lines.push(line); line = []; }
  const walk = document.createTreeWalker(block, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
  for (let n = walk.nextNode(); n; n = walk.nextNode()) {
    if (n.nodeType !== Node.TEXT_NODE) {
      if (n.tagName === 'BR') { lines.push(line); line = []; }
      continue;
    }
    const e = n.parentElement;
    const style = getComputedStyle(e);
    const decorations = new Set();
    for (let a = e; a !== content; a = a.parentElement) {
      for (const d of getComputedStyle(a).textDecorationLine.split(' ')) decorations.add(d);
    }
    const lang = e.closest('[lang]');
    const format = [parseInt(style.fontWeight) >= 600, style.fontStyle === 'italic', decorations.has('underline'),
                    decorations.has('line-through'), style.color, parseFloat(style.fontSize),
                    lang ? lang.lang : ''];
    for (const c of n.data) line.push([c, format]);
  }
});
lines.push(line);
const out = document.createElement('pre');
out.id = 'tintweave-result';
out.textContent = JSON.stringify({text: content.innerText, lines: lines});
document.body.append(out);
</script>"""


def shown(units, formats):
    """The document's lines as a reader should show them: (character, unit index).
    Characters that are no text stand as the writers write them; the halves
    of a pair make a character only within one run (one format)."""
    lines, line = [], []
    i = 0
    while i < len(units):
        u = units[i]
        at = i
        if (0xD800 <= u <= 0xDBFF and i + 1 < len(units) and 0xDC00 <= units[i + 1] <= 0xDFFF
                and formats[i] == formats[i + 1]):
            c = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)
            i += 1
        else:
            c = u
        i += 1
        if c in (0x0D, 0x0B, 0x0C):
            lines.append(line)
            line = []
        elif c < 0x20 and c != 0x09:
            line.append((chr(0x2400 + c), at))
        elif c == 0x7F:
            line.append(("\u2421", at))
        elif 0x80 <= c < 0xA0 or 0xD800 <= c <= 0xDFFF or 0xFDD0 <= c <= 0xFDEF or (c & 0xFFFE) == 0xFFFE:
            line.append(("\ufffd", at))
        else:
            line.append((chr(c), at))
    lines.append(line)
    return lines


def collapsed(text):
    return re.sub(r"[ \t\n\r\f]+", " ", text).strip(" ")


def without_css(page):
    """Each line's text as a reader without style sheets shows it: runs of
    ASCII white space collapse to one space, none at a line's start or end."""
    document = html5lib.parse(page, namespaceHTMLElements=False)
    content = document.find("body/div")
    parts = []
    for block in content.findall("div"):
        parts.append([])

        def walk(e):
            if e.tag == "br":
                parts.append([])
            else:
                parts[-1].append(e.text or "")
                for child in e:
                    walk(child)
            if e is not block:
                parts[-1].append(e.tail or "")

        walk(block)
    return [collapsed("".join(part)) for part in parts] or [""]


def expected_format(fmt, character):
    bold, italic, underline, strike, color, twips = fmt
    rgb = "rgb(0, 0, 0)" if color < 0 else "rgb(%d, %d, %d)" % (color & 0xFF, (color >> 8) & 0xFF, color >> 16)
    return [bool(bold), bool(italic), bool(underline), bool(strike), rgb, twips / 20 * 4 / 3]


def japanese(c):
    return "\u3040" <= c <= "\u30ff" or "\u4e00" <= c <= "\u9fff" or "\uff01" <= c <= "\uff5e"


def check_page(name, page, doc, text, chromium, scratch):
    problems = []
    parser = html5lib.HTMLParser(strict=False)
    parser.parse(page)
    problems += ["parse error at %s: %s %s" % (pos, code, data or "") for pos, code, data in parser.errors]

    lines = shown(doc["units"], doc["formats"])
    texts = ["".join(c for c, _ in line) for line in lines]
    if without_css(page) != [collapsed(t) for t in texts]:
        problems.append("without CSS the lines read %r, expected %r" % (without_css(page), texts))

    probe = scratch / (name + ".html")
    probe.write_bytes(page.replace(b"</body>", PROBE.encode() + b"</body>"))
    dom = subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--dump-dom", probe.as_uri()],
                         capture_output=True, check=True).stdout.decode()
    found = re.search(r'<pre id="tintweave-result">(.*?)</pre>', dom, re.S)
    if not found:
        return problems + ["Chromium did not run the probe"]
    result = json.loads(html.unescape(found.group(1)))
    if result["text"] != text.replace("\v", "\n").replace("\f", "\n"):
        problems.append("innerText reads %r, the text output %r" % (result["text"], text))
    browser = result["lines"]
    if len(browser) != len(lines):
        return problems + ["Chromium shows %d lines, expected %d" % (len(browser), len(lines))]
    for n, (seen, wanted) in enumerate(zip(browser, lines)):
        seen_text = "".join(c for c, _ in seen)
        if seen_text != texts[n]:
            problems.append("line %d reads %r in Chromium, expected %r" % (n, seen_text, texts[n]))
            continue
        for (c, got), (_, at) in zip(seen, wanted):
            want = expected_format(doc["formats"][at], c)
            if got[:4] != want[:4] or got[4] != want[4] or abs(got[5] - want[5]) > 0.01:
                problems.append("line %d, %r: Chromium computes %s, the document holds %s" % (n, c, got[:6], want))
            if japanese(c) and got[6] != "ja" or c.isascii() and c.isalnum() and got[6] != "en":
                problems.append("line %d, %r: language %r" % (n, c, got[6]))
    return problems


def main():
    pages = pathlib.Path(sys.argv[1])
    chromium = sys.argv[2] if len(sys.argv) > 2 else shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        print("Chromium is not installed", file=sys.stderr)
        return 77
    failed = False
    with tempfile.TemporaryDirectory() as scratch:
        for doc_path in sorted(pages.glob("*.json")):
            doc = json.loads(doc_path.read_text())
            text = (pages / (doc_path.stem + ".txt")).read_bytes().decode()
            for name in (doc_path.stem, doc_path.stem + ".fragment"):
                problems = check_page(name, (pages / (name + ".html")).read_bytes(), doc, text, chromium,
                                      pathlib.Path(scratch))
                print("%s: %s" % (name, "ok" if not problems else "%d problems" % len(problems)))
                for p in problems[:20]:
                    print("  " + p)
                failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
