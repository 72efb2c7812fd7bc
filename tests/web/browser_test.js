// The page in headless Chromium: typing converts, the panes and the rendered
// result show the core's output, links carry the markup, downloads and the
// rich copy hold the core's bytes, and any nesting depth ends in order.
// Usage: node tests/web/browser_test.js PAGE_DIR [SCREENSHOT.png]
'use strict';

const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { Browser } = require('./chromium.js');

const page_dir = path.resolve(process.argv[2] || 'build/wasm/web');
const screenshot = process.argv[3];
const page_url = pathToFileURL(path.join(page_dir, 'index.html')).href;

let browser;
let page;
let core;

// Conversions the page has finished so far.
const conversions = () => page.eval("Number(document.getElementById('result').dataset.conversions || 0)");

// Replaces the markup as a user does: select all, then type.
async function type_markup(text) {
  const before_count = await conversions();
  await page.eval("document.getElementById('markup').focus()");
  await page.press('a', 'KeyA', 65, 2);
  await page.press('Delete', 'Delete', 46);
  await page.type(text);
  await page.until(`Number(document.getElementById('result').dataset.conversions) > ${before_count + 1}`, 60000);
}

// Sets a long markup at once (typing a megabyte key by key would take long).
async function set_markup(expression) {
  const before_count = await conversions();
  await page.eval(`{ const m = document.getElementById('markup'); m.value = ${expression};
                     m.dispatchEvent(new Event('input')); }`);
  await page.until(`Number(document.getElementById('result').dataset.conversions) > ${before_count}`, 120000);
}

const text_of = (id) => page.eval(`document.getElementById('${id}').textContent`);

before(async () => {
  core = await require(path.join(page_dir, 'tintweave.js')).load();
  browser = Browser.launch();
  page = await browser.open(page_url);
  await page.until('document.getElementById("result").dataset.conversions');
});

after(async () => {
  await browser.close();
});

test('the page opens with the sample converted, report and trace in their panes', async () => {
  // A text box holds its line breaks as LF, whatever was put in.
  const sample = core.sample.replace(/\r\n/g, '\n');
  const expected = core.convert(sample);
  assert.equal(await page.eval("document.getElementById('markup').value"), sample);
  assert.equal(await text_of('report'), expected.report);
  assert.equal(await text_of('trace'), expected.trace);
  assert.equal(await page.eval("document.getElementById('result').innerHTML"), expected.fragment);
  assert.ok(await page.eval("document.getElementById('result-more').hidden"));
});

test('a long text shows the heads of its result, report and trace; the downloads and the copy hold them whole',
  async () => {
    // 740,000 units, its text 140,000: beyond every head the page shows.
    const markup = '<b>bold</b> <font color=red>赤</font>\n'.repeat(20000);
    await set_markup(JSON.stringify(markup));
    const expected = core.convert(markup);
    const note = '\n… and more: Download report holds it all.\n';
    for (const pane of ['report', 'trace']) {
      const shown = await text_of(pane);
      assert.ok(shown.endsWith(note), pane);
      const head = shown.slice(0, -note.length);
      assert.ok(head.length > 0 && head.length < expected[pane].length && expected[pane].startsWith(head), pane);
    }
    assert.ok(!(await page.eval("document.getElementById('result-more').hidden")));
    const text = await page.eval("document.getElementById('result').firstElementChild.innerText");
    assert.ok(text.length > 0 && text.length < expected.text.length && expected.text.startsWith(text));
    // The link, put off with the conversion, carries the text all the same.
    const linked = `decodeURIComponent(location.hash.slice('#markup='.length)) === ${JSON.stringify(markup)}`;
    assert.ok(await page.eval(linked));

    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tintweave-downloads-'));
    await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
    const done = browser.event('Browser.downloadProgress', (p) => p.state === 'completed');
    await page.eval("document.getElementById('save-report').click()");
    await done;
    assert.equal(fs.readFileSync(path.join(folder, 'tintweave-report.txt'), 'utf8'), expected.report + expected.trace);
    fs.rmSync(folder, { recursive: true, force: true });
    await browser.send('Browser.grantPermissions', { permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'] });
    await page.eval("document.getElementById('copy').click()");
    await page.until("document.getElementById('notice').textContent === 'Copied as rich text.'");
    const copied = await page.eval(
      "navigator.clipboard.read().then(async (items) => (await items[0].getType('text/plain')).text())");
    assert.equal(copied, expected.text);
  });

test('typing converts: colours, effects, Japanese and a character beyond U+FFFF in the rendered DOM', async () => {
  const markup = '<font color="#ff0000">赤</font><b><i>太字😀</i></b>\nnext <u>u</u><s>s</s>';
  await type_markup(markup);
  const expected = core.convert(markup);
  const runs = await page.eval(`[...document.querySelectorAll('#result span[style]')].map((s) => ({
      color: s.style.color, decoration: s.style.textDecoration, text: s.textContent,
      tags: [...s.querySelectorAll('b,i')].map((e) => e.tagName).join(' ') }))`);
  assert.deepEqual(runs.map((r) => r.text), ['赤', '太字😀', 'next ', 'u', 's']);
  assert.equal(runs[0].color, 'rgb(255, 0, 0)');
  assert.equal(runs[1].tags, 'B I');
  assert.equal(runs[3].decoration, 'underline');
  assert.equal(runs[4].decoration, 'line-through');
  // Japanese text is in spans marked as Japanese.
  assert.deepEqual(await page.eval("[...document.querySelectorAll('#result [lang=ja]')].map((s) => s.textContent)"),
    ['赤', '太字']);
  // One block a line, and the text as the text output has it.
  assert.deepEqual(await page.eval("[...document.querySelectorAll('#result > div > div')].map((p) => p.textContent)"),
    ['赤太字😀', 'next us']);
  assert.equal(await page.eval("document.getElementById('result').firstElementChild.innerText"), expected.text);
  assert.equal(await text_of('report'), expected.report);
  assert.equal(await text_of('trace'), expected.trace);
  assert.equal(await text_of('status'), 'Matched in full.');
  assert.equal(await page.eval('location.hash'), '#markup=' + encodeURIComponent(markup));
});

test('a text not matched in full says where matching stopped', async () => {
  const cases = [
    { markup: 'a<b>x', stop: 1, report: 'Parses OK:' },
    { markup: '</b>', stop: 1, report: 'Error! Point: 1' },
  ];
  for (const c of cases) {
    await type_markup(c.markup);
    assert.equal(await text_of('status'),
      `Not matched in full: matching stopped at offset ${c.stop} of ${c.markup.length} (UTF-16 units).`, c.markup);
    assert.equal((await text_of('report')).split('\n')[1], c.report, c.markup);
    assert.equal(await text_of('diagnostic'), core.convert(c.markup).diagnostic, c.markup);
    assert.ok(!(await page.eval("document.getElementById('diagnostic').hidden")), c.markup);
    assert.match(await text_of('diagnostic'), /\^/, c.markup);
  }
  await type_markup('<b>x</b>');
  assert.ok(await page.eval("document.getElementById('diagnostic').hidden"), 'no diagnostic when matched in full');
});

test('the page\'s script gives a page\'s own code the diagnostics as objects, and refuses other call forms', async () => {
  // The browser decodes the outputs as Node does not (TextDecoder).
  const markup = '😀a\r\n<i>x<b>y';
  const seen = await page.eval(`Tintweave.load().then((c) => [
    c.convert(${JSON.stringify(markup)}, { outputs: ['diagnostics'] }).diagnostics,
    ...['text', { output: ['text'] }].map((options) => {
      try { c.convert('x', options); } catch (e) { return e.name + ': ' + e.message; }
    })])`);
  assert.deepEqual(seen[0], core.convert(markup).diagnostics);
  assert.equal(seen[0].length, 1);
  assert.match(seen[1], /^TypeError: .*not the string "text"/);
  assert.match(seen[2], /^TypeError: .*no option named 'output'/);
});

test('a link with #markup= opens converted, and a changed fragment converts again', async () => {
  const markup = 'a & b <font color=blue>青 100%</font> #x';
  await page.go('about:blank');
  await page.go(`${page_url}#markup=${encodeURIComponent(markup)}`);
  await page.until('document.getElementById("result").dataset.conversions');
  assert.equal(await page.eval("document.getElementById('markup').value"), markup);
  assert.equal(await page.eval("document.getElementById('result').innerHTML"), core.convert(markup).fragment);
  const before_count = await conversions();
  await page.eval(`location.hash = 'markup=' + encodeURIComponent('<i>later</i>')`);
  await page.until(`Number(document.getElementById('result').dataset.conversions) > ${before_count}`);
  assert.equal(await page.eval("document.querySelector('#result i').textContent"), 'later');
});

test('a lone surrogate converts, and the link carries it', async () => {
  // A text not matched in full first, so that a stale status would show.
  await type_markup('</b>');
  const markup = 'x\uD800<b>y</b> \uDC00z';
  await set_markup(JSON.stringify(markup));
  const expected = core.convert(markup);
  assert.equal(expected.stop, -1);
  assert.equal(await text_of('status'), 'Matched in full.');
  assert.equal(await page.eval("document.getElementById('result').innerHTML"), expected.fragment);
  const hash = await page.eval('location.hash');
  assert.ok(hash.includes('%uD800') && hash.includes('%uDC00'), hash);
  await page.go('about:blank');
  await page.go(page_url + hash);
  await page.until('document.getElementById("result").dataset.conversions');
  assert.equal(await page.eval("document.getElementById('markup').value"), markup);
});

test('the buttons download the RTF, HTML and text the core writes', async () => {
  const markup = '<b>太字</b> and 😀\nline two';
  await type_markup(markup);
  const expected = core.convert(markup);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tintweave-downloads-'));
  await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
  const cases = [['save-rtf', 'tintweave.rtf', expected.rtf], ['save-html', 'tintweave.html', expected.html],
    ['save-text', 'tintweave.txt', expected.text], ['save-json', 'tintweave.json', expected.json],
    ['save-report', 'tintweave-report.txt', expected.report + expected.trace]];
  for (const [button, name, bytes] of cases) {
    const done = browser.event('Browser.downloadProgress', (p) => p.state === 'completed');
    // From the keyboard: focus the button and press Enter.
    await page.eval(`document.getElementById('${button}').focus()`);
    await page.press('Enter', 'Enter', 13, 0, '\r');
    await done;
    assert.equal(fs.readFileSync(path.join(folder, name), 'utf8'), bytes, name);
  }
  fs.rmSync(folder, { recursive: true, force: true });
});

test('Copy rich text puts the HTML fragment and the text on the clipboard', async () => {
  const markup = '<font color="#008000">緑</font> 😀 <b>b</b>';
  await type_markup(markup);
  await browser.send('Browser.grantPermissions', { permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'] });
  await page.eval("document.getElementById('copy').click()");
  await page.until("document.getElementById('notice').textContent === 'Copied as rich text.'");
  const clip = await page.eval(`navigator.clipboard.read().then(async (items) => ({
      html: await (await items[0].getType('text/html')).text(),
      text: await (await items[0].getType('text/plain')).text() }))`);
  const expected = core.convert(markup);
  assert.equal(clip.text, expected.text);
  // The browser may wrap the fragment in a page of its own.
  assert.ok(clip.html.includes('緑') && clip.html.includes('😀') && clip.html.includes('<b>b</b>'), clip.html);
  assert.match(clip.html, /color:\s*(#008000|rgb\(0, 128, 0\))/);
});

test('any nesting depth ends in order: matched up to the limit, "Error! Point" beyond', async () => {
  const limit = core.max_nesting_depth;
  const depths = [1, 1000, limit - 1, limit, limit + 1, 10000, 10001, 100000, 1000000];
  for (const depth of depths) {
    for (const closed of [true, false]) {
      const expression = closed ? `'<b>'.repeat(${depth}) + 'x' + '</b>'.repeat(${depth})` : `'<b>'.repeat(${depth})`;
      await set_markup(expression);
      const label = `depth ${depth}, ${closed ? 'closed' : 'unclosed'}`;
      const matched = closed && depth <= limit;
      // The report begins with the input, so at great depths its second line is beyond what the pane shows.
      if (depth <= 1000) {
        assert.equal((await text_of('report')).split('\n')[1], matched ? 'Parses OK:' : 'Error! Point: 1', label);
      }
      assert.equal(await page.eval("document.getElementById('status').className"), matched ? '' : 'error', label);
      const units = await page.eval("document.getElementById('markup').value.length");
      assert.equal(await text_of('status'), matched ? 'Matched in full.'
        : `Not matched in full: matching stopped at offset 1 of ${units} (UTF-16 units).`, label);
    }
  }
});

test('keyboard and phone: Tab reaches every control in order, and nothing overflows a narrow screen', async () => {
  await page.go('about:blank');
  await page.go(page_url);
  await page.until('document.getElementById("result").dataset.conversions');
  const order = [];
  await page.eval('document.activeElement.blur()');
  for (let i = 0; i < 11; ++i) {
    await page.press('Tab', 'Tab', 9);
    order.push(await page.eval('document.activeElement.id || document.activeElement.tagName'));
  }
  assert.deepEqual(order, ['markup', 'result', 'copy', 'save-rtf', 'save-html', 'save-text', 'save-json',
    'save-report', 'copy-link', 'SUMMARY', 'report']);
  const phone = { width: 390, height: 844, deviceScaleFactor: 1, mobile: true };
  await page.send('Emulation.setDeviceMetricsOverride', phone);
  await page.until('document.documentElement.clientWidth === 390');
  assert.ok(await page.eval('document.documentElement.scrollWidth <= 390'), 'no horizontal scrolling at 390 pixels');
  await page.send('Emulation.clearDeviceMetricsOverride');
});

if (screenshot) {
  test('screenshot for the README', async () => {
    const desktop = { width: 1100, height: 820, deviceScaleFactor: 1, mobile: false };
    await page.send('Emulation.setDeviceMetricsOverride', desktop);
    await page.go('about:blank');
    await page.go(page_url);
    await page.until('document.getElementById("result").dataset.conversions');
    const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(screenshot, Buffer.from(data, 'base64'));
  });
}
