// The WebAssembly core against the native program: the same console report
// and trace, and the same RTF, HTML and text, byte for byte, for every seed
// of the fuzz corpus and for random texts.
// Usage: node tests/web/identical_test.js TINTWEAVE PAGE_DIR CORPUS_DIR
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('child_process');
const { before, after, test } = require('node:test');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [program, page_dir, corpus_dir] = process.argv.slice(2).map((p) => path.resolve(p));
let core;
let scratch;

// The native program's outputs for one file; null when it rejects the file.
function native(file) {
  const out = (ext) => path.join(scratch, `out.${ext}`);
  // From standard input, as the page has no file name to title its outputs with.
  const input = fs.readFileSync(file);
  // Standard error is captured, never passed through: the warnings are
  // compared, not shown.
  const convert = (args) => spawnSync(program, [...args, '-'], { input, maxBuffer: 1 << 30, encoding: 'utf8' });
  const run = convert(['-o', out('rtf')]);
  if (run.status === 2) return null;
  assert.equal(run.status, 0, `${file}: ${run.stderr}`);
  for (const ext of ['html', 'txt', 'json']) {
    const quiet = convert(['-q', '-o', out(ext)]);
    assert.equal(quiet.status, 0, `${file}: ${quiet.stderr}`);
    // The same warnings whatever the format and with -q.
    assert.equal(quiet.stderr, run.stderr, `${file}: the warnings of -q -o out.${ext}`);
  }
  const read = (ext) => fs.readFileSync(out(ext), 'utf8');
  return { console: run.stdout, diagnostic: run.stderr, rtf: read('rtf'), html: read('html'), text: read('txt'),
    json: read('json') };
}

// The markup of a file as the program reads it: UTF-16 with a byte order
// mark, else UTF-8 with its mark dropped.
function decode(bytes) {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes);
  return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
}

// Compares one file; false when the native program rejects it.
function compare(file, label) {
  const expected = native(file);
  if (!expected) return false;
  const r = core.convert(decode(fs.readFileSync(file)));
  assert.equal(r.report + r.trace, expected.console, `${label}: report and trace`);
  assert.equal(r.rtf, expected.rtf, `${label}: RTF`);
  assert.equal(r.html, expected.html, `${label}: HTML`);
  assert.equal(r.text, expected.text, `${label}: text`);
  assert.equal(r.json, expected.json, `${label}: JSON`);
  assert.equal(r.diagnostic, expected.diagnostic, `${label}: diagnostic`);
  return true;
}

// Small deterministic generator (mulberry32), so a failure can be replayed.
function random(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Pieces that exercise the grammar's corners: tags with and without
// attributes, colours by name and number, stray brackets, quotes and slashes,
// every kind of line break, white space beyond ASCII, Japanese and emoji.
const pieces = ['<b>', '</b>', '<i>', '</i>', '<u>', '</u>', '<s>', '</s>', '<font color="#ff0000">',
  '<font color=green>', '<font color="0x12">', '<font color=Red>', '</font>', '<x y=z>', '</x>', '<', '>', '/',
  '</', '=', '"', ' ', '\t', '\u00a0', '\u3000', '\r\n', '\n', '\r', 'a', 'text', '赤', '日本語', '😀', '&', "'"];

function random_text(next) {
  let s = '';
  const count = Math.floor(next() * 40);
  for (let i = 0; i < count; ++i) s += pieces[Math.floor(next() * pieces.length)];
  return s;
}

before(async () => {
  core = await require(path.join(page_dir, 'tintweave.js')).load();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tintweave-identical-'));
});

after(() => fs.rmSync(scratch, { recursive: true, force: true }));

test('every seed of the fuzz corpus', () => {
  let compared = 0;
  for (const name of fs.readdirSync(corpus_dir).sort()) {
    if (compare(path.join(corpus_dir, name), name)) ++compared;
  }
  assert.ok(compared >= 30, `only ${compared} seeds compared`);
});

test('random texts', () => {
  const next = random(20261215);
  for (let i = 0; i < 300; ++i) {
    const file = path.join(scratch, 'random.txt');
    fs.writeFileSync(file, random_text(next));
    assert.ok(compare(file, `random text ${i}: ${JSON.stringify(fs.readFileSync(file, 'utf8'))}`));
  }
});

// The page takes the program's limit: the same outputs to it and past it.
test('nesting to the limit and beyond, closed and unclosed', () => {
  const limit = core.max_nesting_depth;
  assert.equal(limit, 10000);
  const file = path.join(scratch, 'deep.txt');
  for (const depth of [2, limit - 1, limit, limit + 1, 100000]) {
    for (const markup of ['<b>'.repeat(depth) + 'x' + '</b>'.repeat(depth), '<i>'.repeat(depth) + 'y']) {
      fs.writeFileSync(file, markup);
      assert.ok(compare(file, `depth ${depth}: ${markup.slice(0, 8)}`));
    }
  }
});
