// Times the WebAssembly core in headless Chromium on mixed markup of 1 and
// 5 MB (nested colours and effects, Japanese text, emoji, CR LF): the
// conversion alone (all eight outputs), and the page's whole update (its
// conversion, then the rendered result, the report and the trace put into
// the page and laid out, until the next frame).
// Usage: node bench/web_bench.js build/wasm/web
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { Browser } = require('../tests/web/chromium.js');

const page_url = pathToFileURL(path.resolve(process.argv[2] || 'build/wasm/web', 'index.html')).href;

// Runs in the page: about `bytes` of UTF-8 markup.
const make_markup = `(bytes) => {
  const unit = '<font color="#c00000">赤い<b>太字 and <i>italic 😀</i></b></font> plain text, ' +
    '<u>underlined <s>struck</s></u>\\r\\n<font color=navy>navy <b><i><u>deep</u></i></b></font> ';
  const size = new TextEncoder().encode(unit).length;
  return unit.repeat(Math.ceil(bytes / size));
}`;

async function main() {
  const browser = Browser.launch();
  try {
    const page = await browser.open(page_url);
    await page.until('document.getElementById("result").dataset.conversions');
    for (const mb of [1, 5]) {
      const times = await page.eval(`Tintweave.load().then(async ({ convert }) => {
        const markup = (${make_markup})(${mb} << 20);
        const runs = [];
        for (let i = 0; i < 5; ++i) {
          const start = performance.now();
          convert(markup);
          runs.push(performance.now() - start);
        }
        const box = document.getElementById('markup');
        const result = document.getElementById('result');
        const count = Number(result.dataset.conversions);
        // The box takes the text first (a paste), laid out before the clock starts.
        box.value = markup;
        void box.offsetHeight;
        const start = performance.now();
        box.dispatchEvent(new Event('input'));
        while (Number(result.dataset.conversions) === count) await new Promise((r) => setTimeout(r, 5));
        // Until the next frame is drawn: the result and the panes laid out.
        await new Promise((r) => requestAnimationFrame(() => setTimeout(r)));
        // The page waits for a pause in typing before converting a long text.
        return { runs: runs.sort((a, b) => a - b), page: performance.now() - start - 250 };
      })`);
      const median = times.runs[2];
      console.log(`${mb} MB: conversion ${(median / 1000).toFixed(3)} s (median of 5), ` +
        `page update ${(times.page / 1000).toFixed(3)} s`);
    }
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
