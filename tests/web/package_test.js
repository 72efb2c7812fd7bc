// The npm package as its users take it: found by name through its
// package.json from CommonJS and from an ES module, the outputs option
// building exactly what is asked, and its types checking a small program.
// Usage: node tests/web/package_test.js PACKAGE_DIR
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('child_process');
const { after, before, test } = require('node:test');
const fs = require('fs');
const os = require('os');
const path = require('path');

const package_dir = path.resolve(process.argv[2] || 'build/wasm/package');
const names = ['report', 'trace', 'rtf', 'html', 'fragment', 'text', 'json', 'diagnostic', 'diagnostics'];
let core;
let project;  // a folder with node_modules/tintweave, as npm would lay it out

function node(args, cwd) {
  const run = spawnSync(process.execPath, args, { cwd, encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return run.stdout;
}

before(async () => {
  core = await require(path.join(package_dir, 'tintweave.js')).load();
  project = fs.mkdtempSync(path.join(os.tmpdir(), 'tintweave-package-'));
  fs.mkdirSync(path.join(project, 'node_modules'));
  fs.symlinkSync(package_dir, path.join(project, 'node_modules', 'tintweave'), 'dir');
});

after(() => fs.rmSync(project, { recursive: true, force: true }));

test('require and import by name give the same converter', () => {
  const markup = 'plain <font color="#c00000">red <b>bold</b></font> 日本語 😀';
  const stops = 'a\r\n😀<i>x<b>y';
  // A conversion, the diagnostics of another and the error of a misuse.
  const show = `[c.convert(m, { outputs: ['rtf', 'text'] }), c.convert(${JSON.stringify(stops)}).diagnostics,
    (() => { try { c.convert(m, 'text'); } catch (e) { return e.name; } })()]`;
  const cjs = node(['-e', `const m = ${JSON.stringify(markup)};
    require('tintweave').load().then((c) => process.stdout.write(JSON.stringify(${show})));`], project);
  const esm = node(['--input-type=module', '-e', `import { load } from 'tintweave'; const m = ${JSON.stringify(markup)};
    const c = await load(); process.stdout.write(JSON.stringify(${show}));`], project);
  assert.equal(esm, cjs);
  const expected = core.convert(markup);
  const [converted, diagnostics, error] = JSON.parse(cjs);
  assert.deepEqual(converted, { stop: -1, hit: true, rtf: expected.rtf, text: expected.text });
  assert.deepEqual(diagnostics, core.convert(stops).diagnostics);
  assert.ok(diagnostics.length > 0);
  assert.equal(error, 'TypeError');
  const manifest = JSON.parse(fs.readFileSync(path.join(package_dir, 'package.json'), 'utf8'));
  for (const file of manifest.files) assert.ok(fs.existsSync(path.join(package_dir, file)), file);
});

test('only the outputs asked for are built, each the same as in a full conversion', () => {
  for (const markup of ['<b>x</b>\r\ny', 'a<b>x', '</b>', '<font color=nope>z</font>', 'x\uD800<i>y</i>']) {
    const full = core.convert(markup);
    assert.deepEqual(Object.keys(full).sort(), ['hit', 'stop', ...names].sort());
    for (const name of names) {
      const one = core.convert(markup, { outputs: [name] });
      assert.deepEqual(one, { stop: full.stop, hit: full.hit, [name]: full[name] }, `${markup}: ${name}`);
    }
    assert.deepEqual(core.convert(markup, { outputs: [] }), { stop: full.stop, hit: full.hit });
  }
});

// How much of `full` a head of `units` keeps: no half of a surrogate pair.
function head_size(full, units) {
  if (units >= full.length) return full.length;
  const parts_pair = units > 0 && /[\uD800-\uDBFF]/.test(full[units - 1]) && /[\uDC00-\uDFFF]/.test(full[units]);
  return parts_pair ? units - 1 : units;
}

test('a head of the report or the trace is the start of the whole, and more says whether it goes on', () => {
  const markups = ['x😀<b>y</b>\r\n<font color=red>😀😀</font>', 'a<b>x', '<i>' + 'long '.repeat(20000) + '</i>'];
  for (const markup of markups) {
    const full = core.convert(markup, { outputs: ['report', 'trace'] });
    for (const name of ['report', 'trace']) {
      const length = full[name].length;
      // A pair at the cut: the report echoes the markup after "input : " (8 units).
      const limits = [0, 1, 9, 10, 11, length >> 1, length - 1, length, length + 1, 2 ** 40];
      for (const units of limits) {
        const r = core.convert(markup, { outputs: [name], head: { [name]: units } });
        const label = `${markup.slice(0, 20)}: ${name} ${units}`;
        assert.equal(r[name], full[name].slice(0, head_size(full[name], units)), label);
        assert.deepEqual(r.more, { [name]: length > units }, label);
        assert.deepEqual({ stop: r.stop, hit: r.hit }, { stop: full.stop, hit: full.hit }, label);
      }
    }
  }
});

test('a head of the fragment is the fragment of the document of its characters', () => {
  // Runs, lines and a pair; the document's text is "ab 赤\r😀c" (the text output's LF a CR there).
  const markup = '<b>ab</b> <font color=red>赤</font>\r\n<i>😀</i>c';
  const full = core.convert(markup);
  const units = full.text.length;
  for (let n = 0; n <= units + 1; ++n) {
    const r = core.convert(markup, { outputs: ['fragment'], head: { fragment: n } });
    // Whether the rest of the document was made (for the whole-document outputs) or not, the head is the same.
    const beside = core.convert(markup, { outputs: ['fragment', 'rtf'], head: { fragment: n } });
    assert.equal(beside.fragment, r.fragment, `${n}`);
    assert.deepEqual(r.more, { fragment: n < units }, `${n}`);
    const kept = head_size(full.text, n);
    // The markup whose document is just those characters, cut where the text is.
    const alone = ['', '<b>a</b>', '<b>ab</b>', '<b>ab</b> ', '<b>ab</b> <font color=red>赤</font>',
      '<b>ab</b> <font color=red>赤</font>\r\n', '<b>ab</b> <font color=red>赤</font>\r\n',
      '<b>ab</b> <font color=red>赤</font>\r\n<i>😀</i>', markup][kept];
    assert.equal(r.fragment, core.convert(alone, { outputs: ['fragment'] }).fragment, `${n}`);
  }
  assert.equal(core.convert(markup, { outputs: ['fragment'], head: { fragment: units } }).fragment, full.fragment);
});

test('misuse throws a TypeError that says what is wrong', () => {
  assert.throws(() => core.convert('x', { outputs: ['pdf'] }), { name: 'TypeError', message: /no output named 'pdf'/ });
  assert.throws(() => core.convert(42), { name: 'TypeError', message: /must be a string/ });
  assert.throws(() => core.convert('x', { head: { rtf: 10 } }), { name: 'TypeError', message: /no head of 'rtf'/ });
  for (const units of [-1, 1.5, '10', NaN]) {
    assert.throws(() => core.convert('x', { head: { report: units } }), { name: 'TypeError', message: /whole number/ });
  }
  // Call forms other than the documented one, such as another binding's
  // format argument, which would otherwise build every output.
  const forms = [
    ['text', /options must be an object such as \{ outputs: \['text'\] \}, not the string "text"/],
    ['RTF', /options must be an object such as \{ outputs: \['rtf'\] \}, not the string "RTF"/],
    [null, /not null/],
    [['rtf'], /not an array/],
    [7, /not a number/],
    [true, /not a boolean/],
    [() => ({}), /not a function/],
    [{ output: ['rtf'] }, /no option named 'output' \(options: outputs, head\)/],
    [{ outputs: ['rtf'], format: 'text' }, /no option named 'format'/],
    [{ outputs: 'rtf' }, /outputs must be an array of output names, not the string "rtf"/],
    [{ outputs: new Set(['rtf']) }, /outputs must be an array of output names, not an object/],
    [{ outputs: [1] }, /no output named '1'/],
    [{ outputs: ['toString'] }, /no output named 'toString'/],
    [{ head: 10 }, /head must be an object such as \{ report: 1000 \}, not a number/],
    [{ head: null }, /head must be an object .*, not null/],
    [{ head: [10] }, /head must be an object .*, not an array/],
  ];
  for (const [options, message] of forms) {
    assert.throws(() => core.convert('x', options), { name: 'TypeError', message }, String(options));
  }
  // The documented forms, absent options and absent values included.
  const all = core.convert('<u>ok</u>');
  for (const options of [undefined, {}, { outputs: undefined }, { head: undefined }, { outputs: undefined, head: undefined }]) {
    assert.deepEqual(core.convert('<u>ok</u>', options), all, JSON.stringify(options));
  }
  assert.deepEqual(Object.keys(all).sort(), ['hit', 'stop', ...names].sort());
  // The converter still works afterwards.
  assert.equal(core.convert('<u>ok</u>', { outputs: ['text'] }).text, 'ok');
});

test('diagnostics as objects say what the caret text and the run table say', () => {
  // Unclosed elements after a pair, CR LF and a lone CR (the note on line
  // 3 after the warning); a stray end tag after a pair on line 2 (no note);
  // one at the start (its note before it); one after an end tag that closed
  // another element; markup matched in full.
  const markups = ['😀a\r\nb\r<i>x<b>y', 'a\r\n😀</b>', '</b>', 'a<b>b</i></b>', '<b>x</b>'];
  for (const markup of markups) {
    const r = core.convert(markup);
    // The caret text's header lines: "<stdin>:LINE:COLUMN: SEVERITY: MESSAGE".
    const headers = r.diagnostic.split('\n').filter((line) => line.startsWith('<stdin>:'));
    const flat = r.diagnostics.flatMap((d) => [d, ...d.notes]);
    assert.deepEqual(flat.map((d) => `<stdin>:${d.line}:${d.column}: ${d.severity}: ${d.message}`), headers, markup);
    // The run table lists the same, flat, each note after its warning.
    const fields = (d) => ({ severity: d.severity, offset: d.offset, line: d.line, column: d.column, message: d.message });
    assert.deepEqual(flat.map(fields), JSON.parse(r.json).diagnostics, markup);
    assert.ok(r.diagnostics.every((d) => d.severity === 'warning'), markup);
    assert.ok(flat.every((d) => d.notes.every((n) => n.severity === 'note' && n.notes.length === 0)), markup);
    if (r.stop === -1) {
      assert.deepEqual(r.diagnostics, [], markup);
    } else {
      // The warning is at the stop point, which is a string index.
      assert.equal(r.diagnostics.length, 1, markup);
      assert.equal(r.diagnostics[0].offset, r.stop, markup);
      // Asked alone, the same.
      assert.deepEqual(core.convert(markup, { outputs: ['diagnostics'] }).diagnostics, r.diagnostics, markup);
    }
  }
  // The column counts characters, the offset UTF-16 units.
  const [pair] = core.convert('a\r\n😀</b>', { outputs: ['diagnostics'] }).diagnostics;
  assert.deepEqual([pair.offset, pair.line, pair.column], [5, 2, 2]);
});

test('offsets count UTF-16 units, as JavaScript strings do', () => {
  for (const prefix of ['😀😀', '日本', '\r\n\r\n', 'x\uDC00']) {
    const markup = `${prefix}<b>x`;
    assert.equal(core.convert(markup, { outputs: [] }).stop, prefix.length, JSON.stringify(markup));
  }
});

test('the outputs carry each character the program writes: a leading U+FEFF, a lone surrogate as U+FFFD, a NUL', () => {
  // A decoder that took U+FEFF for a byte order mark would drop it.
  const cases = [
    ['\uFEFFx<b>y</b>', '\uFEFFxy', "'\uFEFFx'"],
    ['a\uD800b<i>\uDC00</i>', 'a\uFFFDb\uFFFD', "'a\uFFFDb'"],
    ['😀<u>日本</u>', '😀日本', "'😀'"],
    // A NUL, which the program refuses in a file, is a character of a string like any other.
    ['a\0<b>b</b>', 'a\u2400b', "'a\0'"],
  ];
  for (const [markup, text, quoted] of cases) {
    const r = core.convert(markup, { outputs: ['text', 'report'] });
    assert.equal(r.text, text, JSON.stringify(markup));
    assert.ok(r.report.includes(quoted), `${JSON.stringify(markup)}: ${r.report}`);
  }
});

test('the types check a program and a run table, and reject an output not asked for, a head of another, other call forms', (t) => {
  const tsc = ['/usr/bin/tsc', path.join(project, 'node_modules', '.bin', 'tsc')].find((p) => fs.existsSync(p));
  if (!tsc) return t.skip('TypeScript (tsc) is not installed');
  // A run table as an object literal of its type: a field the type lacks, or
  // one it requires and the table lacks, fails to compile. Its markup has a
  // coloured run, a line break, a stop and a warning with a note.
  const tabled = 'a<font color=red>b</font>\r\nc<i>x';
  const table = JSON.parse(core.convert(tabled, { outputs: ['json'] }).json);
  assert.ok(table.runs.some((run) => run.color === '#ff0000'));
  assert.ok(table.diagnostics.some((d) => d.severity === 'note'), JSON.stringify(table.diagnostics));
  fs.writeFileSync(path.join(project, 'example.ts'), `import { load, OutputName, Diagnostic, RunTable } from 'tintweave';
const table: RunTable = ${JSON.stringify(table)};
const wanted: OutputName[] = ['rtf'];
load().then(({ convert, max_nesting_depth }) => {
  const r = convert('<b>x</b>', { outputs: ['rtf', 'text'] });
  const sizes: number[] = [r.rtf.length, r.text.length, r.stop, max_nesting_depth, wanted.length];
  const ok: boolean = r.hit;
  // @ts-expect-error: html was not asked for
  r.html.length;
  const all = convert('x');
  const head = convert('x', { outputs: ['report', 'fragment'], head: { report: 10, fragment: 5 } });
  const more: boolean | undefined = head.more?.report;
  // @ts-expect-error: the RTF has no head
  convert('x', { head: { rtf: 10 } });
  // @ts-expect-error: the options are an object, not a format name
  convert('x', 'text');
  // @ts-expect-error: no such option
  convert('x', { outputs: ['rtf'], format: 'text' });
  // @ts-expect-error: outputs is an array
  convert('x', { outputs: 'rtf' });
  const warnings: Diagnostic[] = convert('a<b>x', { outputs: ['diagnostics'] }).diagnostics;
  const notes: Diagnostic[] = warnings.length ? warnings[0].notes : [];
  const where: number[] = warnings.map((d) => d.line + d.column + d.offset + d.message.length);
  const parsed = JSON.parse(all.json) as RunTable;
  const first: string | undefined = parsed.runs[0]?.color;
  const stop: number = parsed.stop.offset + table.stop.line + table.unmatched;
  return sizes.length + all.json.length + head.report.length + (ok || more ? 1 : 0) + notes.length + where.length +
    (first ? 1 : 0) + stop;
});
`);
  const run = spawnSync(tsc, ['--noEmit', '--strict', '--target', 'es2020', '--moduleResolution', 'node',
    '--lib', 'es2020', 'example.ts'], { cwd: project, encoding: 'utf8' });
  assert.equal(run.status, 0, run.stdout + run.stderr);
});
