// The npm package's convert() in Node against the command line, on the
// same mixed markup of about 1 MB (nested colours and effects, Japanese
// text, emoji, CR LF): CPU per conversion for what the page builds on every
// key (the heads of the rendered fragment, the report and the trace it
// shows, and the diagnostics), for the whole report and trace (the page's
// Download report), for all eight outputs, and for the command line with
// its report and trace; then a tiny document's conversion.
// Usage: node bench/package_bench.js TINTWEAVE PACKAGE_DIR
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [program, package_dir] = process.argv.slice(2).map((p) => path.resolve(p));

// What web/page.js asks for on every key (its `shown`).
const page_options = {
  outputs: ['fragment', 'report', 'trace', 'diagnostic'],
  head: { fragment: 20000, report: 400000, trace: 400000 },
};

function mixed(bytes) {
  const unit = '<font color="#c00000">赤い<b>太字 and <i>italic 😀</i></b></font> plain text, ' +
    '<u>underlined <s>struck</s></u>\r\n<font color=navy>navy <b><i><u>deep</u></i></b></font> ';
  return unit.repeat(Math.ceil(bytes / Buffer.byteLength(unit)));
}

// Median CPU milliseconds (user + system) of `runs` calls of `f`.
function cpu_ms(f, runs) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const start = process.cpuUsage();
    f();
    const used = process.cpuUsage(start);
    times.push((used.user + used.system) / 1000);
  }
  return times.sort((a, b) => a - b)[runs >> 1];
}

// Median CPU milliseconds of the command line, its children's time as the shell measures it.
function program_cpu_ms(file, runs) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const out = execFileSync('bash', ['-c', 'TIMEFORMAT="%3U %3S"; { time "$0" "$1" >/dev/null; } 2>&1', program, file],
      { encoding: 'utf8' });
    const [user, system] = out.trim().split(/\s+/).slice(-2).map(Number);
    times.push((user + system) * 1000);
  }
  return times.sort((a, b) => a - b)[runs >> 1];
}

async function main() {
  const { convert } = await require(path.join(package_dir, 'tintweave.js')).load();
  const markup = mixed(1 << 20);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'tintweave-bench-')), 'mixed.txt');
  fs.writeFileSync(file, markup);
  const page = cpu_ms(() => convert(markup, page_options), 7);
  const all = cpu_ms(() => convert(markup), 7);
  const report = cpu_ms(() => convert(markup, { outputs: ['report', 'trace'] }), 7);
  const native = program_cpu_ms(file, 7);
  fs.rmSync(path.dirname(file), { recursive: true, force: true });
  const mb = (Buffer.byteLength(markup) / (1 << 20)).toFixed(2);
  console.log(`${mb} MB mixed, CPU medians of 7:`);
  console.log(`  command line with report and trace  ${native.toFixed(1)} ms`);
  console.log(`  convert, what the page shows        ${page.toFixed(1)} ms (${(page / native).toFixed(2)}x)`);
  console.log(`  convert, whole report and trace     ${report.toFixed(1)} ms (${(report / native).toFixed(2)}x)`);
  console.log(`  convert, all eight outputs          ${all.toFixed(1)} ms (${(all / native).toFixed(2)}x)`);
  const tiny = 'a <b>tiny</b> <font color=red>document</font>';
  for (let i = 0; i < 1000; ++i) convert(tiny, { outputs: ['fragment'] });
  const rounds = 20000;
  const start = process.cpuUsage();
  for (let i = 0; i < rounds; ++i) convert(tiny, { outputs: ['fragment'] });
  const used = process.cpuUsage(start);
  const all_start = process.cpuUsage();
  for (let i = 0; i < rounds; ++i) convert(tiny);
  const all_used = process.cpuUsage(all_start);
  const us = (u) => ((u.user + u.system) / rounds).toFixed(1);
  console.log(`tiny document: ${us(used)} µs (the fragment), ${us(all_used)} µs (all eight outputs)`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
