// The page: converts the markup box as it changes, keeps the markup in the
// link's fragment, and saves or copies the result.
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const markup = $('markup');
  const result = $('result');
  const status = $('status');
  const notice = $('notice');
  const link_key = '#markup=';
  // Texts up to this many units convert on every key; longer ones when typing pauses.
  const immediate_units = 20000;
  const pause_ms = 250;
  // The panes show this many characters of the report and of the trace,
  // the result the first this many of the document: laying out megabytes of
  // them would hold the page for seconds, and the core makes no more than
  // is shown. The result of a text converted on every key shows whole.
  const pane_units = 400000;
  const result_units = immediate_units;

  let core = null;  // { convert, sample, max_nesting_depth } once compiled
  let last = null;  // the last conversion
  let timer = 0;
  // Built on every conversion, of the longer ones only their heads; the
  // others, and the whole of those, when a button asks for them.
  const shown = {
    outputs: ['fragment', 'report', 'trace', 'diagnostic'],
    head: { fragment: result_units, report: pane_units, trace: pane_units },
  };

  // A lone surrogate, which percent-encoded UTF-8 cannot carry, goes into
  // the link as %uXXXX: encodeURIComponent never writes "%u" (it writes a
  // percent sign as %25), so older links read the same.
  const lone_surrogate = /[\uD800-\uDFFF]/gu;

  function encode_link(text) {
    let out = '';
    let from = 0;
    for (const m of text.matchAll(lone_surrogate)) {
      out += encodeURIComponent(text.slice(from, m.index)) + '%u' + m[0].charCodeAt(0).toString(16).toUpperCase();
      from = m.index + 1;
    }
    return out + encodeURIComponent(text.slice(from));
  }

  function decode_link(encoded) {
    return encoded.split(/(%u[0-9A-Fa-f]{4})/).map((part, i) =>
      i % 2 ? String.fromCharCode(parseInt(part.slice(2), 16)) : decodeURIComponent(part)).join('');
  }

  function markup_from_link() {
    if (!location.hash.startsWith(link_key)) return null;
    try {
      return decode_link(location.hash.slice(link_key.length));
    } catch (e) {
      return null;  // not percent-encoded UTF-8: keep what the box holds
    }
  }

  function update_link(text) {
    const url = location.pathname + location.search + link_key + encode_link(text);
    try {
      history.replaceState(null, '', url);
    } catch (e) {
      // Longer than the browser takes for a link: the link keeps the last one that fitted.
    }
  }

  function show_status(r, units) {
    status.className = r.stop < 0 ? '' : r.hit ? 'partial' : 'error';
    status.textContent = r.stop < 0
      ? 'Matched in full.'
      : `Not matched in full: matching stopped at offset ${r.stop} of ${units} (UTF-16 units).`;
  }

  function show_pane(id, text, more) {
    $(id).textContent = more ? `${text}\n… and more: Download report holds it all.\n` : text;
  }

  function convert() {
    clearTimeout(timer);
    timer = 0;
    if (!core) return;
    const text = markup.value;
    try {
      last = core.convert(text, shown);
      last.markup = text;
    } catch (e) {
      // The core failed (memory ran out, say): its state is lost, so it is
      // compiled afresh.
      last = null;
      core = null;
      status.className = 'error';
      status.textContent = 'The converter failed on this text and is restarting.';
      start();
      return;
    }
    // The writer escapes every character of the text: the fragment is markup of ours only.
    result.innerHTML = last.fragment;
    $('result-more').hidden = !last.more.fragment;
    show_pane('report', last.report, last.more.report);
    show_pane('trace', last.trace, last.more.trace);
    show_status(last, text.length);
    // Where matching stopped, with a caret under it, when it did not reach the end.
    $('diagnostic').textContent = last.diagnostic;
    $('diagnostic').hidden = !last.diagnostic;
    result.dataset.conversions = String(Number(result.dataset.conversions || 0) + 1);
  }

  function on_input() {
    if (markup.value.length <= immediate_units) {
      update_link(markup.value);
      convert();
    } else {
      // The link of a long text, megabytes of it, costs more than converting it: it waits too.
      clearTimeout(timer);
      timer = setTimeout(() => {
        update_link(markup.value);
        convert();
      }, pause_ms);
    }
  }

  function tell(message) {
    notice.textContent = message;
  }

  // The last conversion's outputs whole, building those it has not got yet
  // or has only the heads of.
  function outputs_of_last(names) {
    const missing = names.filter((name) => !(name in last) || last.more[name]);
    if (missing.length) {
      Object.assign(last, core.convert(last.markup, { outputs: missing }));
      for (const name of missing) delete last.more[name];
    }
    return last;
  }

  function download(name, type, ...outputs) {
    if (!last) return;
    const r = outputs_of_last(outputs);
    const url = URL.createObjectURL(new Blob(outputs.map((o) => r[o]), { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    tell(`Saved ${name}.`);
  }

  // The copy command with its data set by hand: for browsers without the
  // asynchronous clipboard, or that refuse it to this page.
  function copy_by_command(items) {
    const on_copy = (event) => {
      for (const type in items) event.clipboardData.setData(type, items[type]);
      event.preventDefault();
    };
    document.addEventListener('copy', on_copy);
    try {
      return document.execCommand('copy');
    } finally {
      document.removeEventListener('copy', on_copy);
    }
  }

  async function copy(items, done) {
    try {
      const blobs = {};
      for (const type in items) blobs[type] = new Blob([items[type]], { type });
      await navigator.clipboard.write([new ClipboardItem(blobs)]);
    } catch (e) {
      if (!copy_by_command(items)) {
        tell('The browser did not allow copying.');
        return;
      }
    }
    tell(done);
  }

  function start() {
    Tintweave.load().then((loaded) => {
      core = loaded;
      $('limits').textContent = core.max_nesting_depth.toLocaleString('en');
      const linked = markup_from_link();
      if (linked !== null) {
        markup.value = linked;
      } else if (!markup.value) {
        markup.value = core.sample;
      }
      convert();
    }, (error) => {
      status.className = 'error';
      status.textContent = `The converter could not start: ${error}`;
    });
  }

  markup.addEventListener('input', on_input);
  window.addEventListener('hashchange', () => {
    const linked = markup_from_link();
    if (linked !== null && linked !== markup.value) {
      markup.value = linked;
      convert();
    }
  });
  $('save-rtf').addEventListener('click', () => download('tintweave.rtf', 'application/rtf', 'rtf'));
  $('save-html').addEventListener('click', () => download('tintweave.html', 'text/html', 'html'));
  $('save-text').addEventListener('click', () => download('tintweave.txt', 'text/plain', 'text'));
  $('save-json').addEventListener('click', () => download('tintweave.json', 'application/json', 'json'));
  $('save-report').addEventListener('click', () => download('tintweave-report.txt', 'text/plain', 'report', 'trace'));
  $('copy').addEventListener('click', () => {
    if (!last) return;
    const r = outputs_of_last(['fragment', 'text']);
    copy({ 'text/html': r.fragment, 'text/plain': r.text }, 'Copied as rich text.');
  });
  $('copy-link').addEventListener('click', () => {
    update_link(markup.value);
    copy({ 'text/plain': location.href }, 'Copied the link.');
  });
  start();
})();
