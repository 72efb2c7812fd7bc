// Surrogate pairs that tags split, through the WebAssembly core, held to the
// table every surface shares; and a report or trace cut at a head, the page's
// way of taking no more of them: nothing past the head is kept.
// Usage: node tests/web/split_pairs_test.js PAGE_DIR TABLE
'use strict';

const assert = require('node:assert/strict');
const { before, test } = require('node:test');
const fs = require('fs');
const path = require('path');

const [page_dir, table_file] = process.argv.slice(2).map((p) => path.resolve(p));
let core;

// The table's notation: \uXXXX is one UTF-16 unit, a lone surrogate too.
const markup_of = (notation) =>
  notation.replace(/\\u([0-9a-fA-F]{4})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));

before(async () => {
  core = await require(path.join(page_dir, 'tintweave.js')).load();
});

test('each half lone in its run is U+FFFD in every output, in its run\'s format', () => {
  const { cases } = JSON.parse(fs.readFileSync(table_file, 'utf8'));
  assert.ok(cases.length >= 8);
  for (const c of cases) {
    const r = core.convert(markup_of(c.markup), { outputs: ['rtf', 'html', 'text', 'json'] });
    assert.equal(r.text, c.text, c.name);
    assert.equal(r.rtf, c.rtf, c.name);
    assert.equal(r.html, c.html, c.name);
    const runs = JSON.parse(r.json).runs.map(({ source, ...rest }) => rest);
    assert.deepEqual(runs, c.runs, c.name);
  }
});

// The first n units, one fewer where the cut would part a surrogate pair.
function head(text, n) {
  if (n >= text.length) return text;
  const high = text.charCodeAt(n - 1);
  const low = text.charCodeAt(n);
  const parts_pair = high >= 0xd800 && high <= 0xdbff && low >= 0xdc00 && low <= 0xdfff;
  return text.slice(0, parts_pair ? n - 1 : n);
}

test('a report and a trace cut anywhere keep their head and nothing after it', () => {
  const markup = 'a<b>b<i>c\ud83d\ude00</i></b><font color=red>d\ud83d<u>\ude00</u></font>\r\n'.repeat(100);
  const whole = core.convert(markup, { outputs: ['report', 'trace', 'rtf'] });
  let cuts = 0;
  for (let n = 0; n < whole.report.length + whole.trace.length; n += 97, ++cuts) {
    const r = core.convert(markup, { outputs: ['report', 'trace', 'rtf'], head: { report: n, trace: n } });
    assert.equal(r.report, head(whole.report, n), `report cut at ${n}`);
    assert.equal(r.trace, head(whole.trace, n), `trace cut at ${n}`);
    assert.equal(r.more.report, n < whole.report.length, `report cut at ${n}`);
    assert.equal(r.more.trace, n < whole.trace.length, `trace cut at ${n}`);
    assert.equal(r.rtf, whole.rtf, 'the document does not depend on the cut');
  }
  assert.ok(cuts > 100);
});
