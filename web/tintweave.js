// Tintweave's converter over the WebAssembly core: a classic script for the
// page (file:// allows no modules) and a CommonJS module for Node. The
// package's ES module (tintweave.mjs) is made from this file at build time:
// the part between the api markers is shared word for word.
(function (root) {
  'use strict';

  // <api>
  // Output numbers of the core's page_output, and bits of page_convert's mask.
  const output_numbers = {
    report: 0, trace: 1, rtf: 2, html: 3, fragment: 4, text: 5, json: 6, diagnostic: 7, diagnostics: 8,
  };
  const output_names = Object.keys(output_numbers);
  const sample_output = 9;
  const option_names = ['outputs', 'head'];
  // The outputs of which a conversion may keep only a head.
  const head_names = ['report', 'trace', 'fragment'];
  // No limit: the most the core's size_t takes.
  const no_limit = 0xFFFFFFFF;
  const utf8_encoder = new TextEncoder();
  // The outputs come as UTF-16, which Node's Buffer copies into a string as
  // it stands; elsewhere TextDecoder is the fastest way. Each keeps a
  // leading U+FEFF, which is text here, not a byte order mark.
  const node_buffer = typeof process === 'object' && process.versions && process.versions.node &&
    typeof Buffer === 'function' ? Buffer : null;
  const utf16_decoder = new TextDecoder('utf-16le', { ignoreBOM: true });
  // A surrogate outside a pair: UTF-8 cannot carry it.
  const lone_surrogate = /[\uD800-\uDFFF]/u;

  // A plain object, as the options are: not null, an array or a string.
  function is_object(value) {
    return typeof value === 'object' && value !== null && !Array.isArray(value);
  }

  // What a value of the wrong kind is, for a message.
  function kind_of(value) {
    if (typeof value === 'string') return `the string ${JSON.stringify(value)}`;
    if (value === null) return 'null';
    if (Array.isArray(value)) return 'an array';
    return typeof value === 'object' ? 'an object' : `a ${typeof value}`;
  }

  // The options, checked: a second argument of another form (a format name,
  // as the Python package takes it, or a misspelt option) would otherwise
  // pass unnoticed and build every output.
  function check_options(options) {
    if (options === undefined) return {};
    if (!is_object(options)) {
      const outputs = typeof options === 'string' && Object.prototype.hasOwnProperty.call(output_numbers, options) ? options : 'rtf';
      throw new TypeError(`convert: the options must be an object such as { outputs: ['${outputs}'] }, not ${kind_of(options)}`);
    }
    for (const name of Object.keys(options)) {
      if (!option_names.includes(name)) {
        throw new TypeError(`convert: no option named '${name}' (options: ${option_names.join(', ')})`);
      }
    }
    if (options.outputs !== undefined && !Array.isArray(options.outputs)) {
      throw new TypeError(`convert: outputs must be an array of output names, not ${kind_of(options.outputs)}`);
    }
    if (options.head !== undefined && !is_object(options.head)) {
      throw new TypeError(`convert: head must be an object such as { report: 1000 }, not ${kind_of(options.head)}`);
    }
    return options;
  }

  // The run table's flat list (each warning followed by its notes: the page
  // has no lint notes, which stand alone) as warnings holding their notes.
  function diagnostic_objects(json) {
    const list = [];
    for (const d of json === '' ? [] : JSON.parse(json)) {
      const entry = { severity: d.severity, line: d.line, column: d.column, offset: d.offset, message: d.message, notes: [] };
      if (d.severity === 'note' && list.length > 0) list[list.length - 1].notes.push(entry);
      else list.push(entry);
    }
    return list;
  }

  function bind(core) {
    function output(which) {
      const at = core._page_output(which);
      const bytes = 2 * core._page_output_size(which);
      if (node_buffer) return node_buffer.from(core.HEAPU8.buffer, at, bytes).toString('utf16le');
      return utf16_decoder.decode(core.HEAPU8.subarray(at, at + bytes));
    }

    function put_markup(markup) {
      const well_formed = typeof markup.isWellFormed === 'function' ? markup.isWellFormed() : !lone_surrogate.test(markup);
      if (well_formed) {
        const capacity = markup.length * 3;
        const at = core._page_input_utf8(capacity);
        // Memory may have grown in the call: the heap is read after it.
        const { written } = utf8_encoder.encodeInto(markup, core.HEAPU8.subarray(at, at + capacity));
        // Refused only for a NUL, which the units below carry.
        if (core._page_input_utf8_done(written) === 0) return;
      }
      // The units as they are, lone surrogates included.
      const at = core._page_input(markup.length) >>> 1;
      const heap = core.HEAPU16;
      for (let i = 0; i < markup.length; ++i) heap[at + i] = markup.charCodeAt(i);
    }

    // The limits of options.head, in the order of the core's arguments.
    function head_limits(head) {
      if (head === undefined) return head_names.map(() => no_limit);
      for (const name of Object.keys(head)) {
        if (!head_names.includes(name)) {
          throw new TypeError(`convert: no head of '${name}' (heads: ${head_names.join(', ')})`);
        }
      }
      return head_names.map((name) => {
        const units = head[name];
        if (units === undefined) return no_limit;
        if (!Number.isInteger(units) || units < 0) {
          throw new TypeError(`convert: the head of ${name} must be a whole number of units, not ${units}`);
        }
        return Math.min(units, no_limit);
      });
    }

    // Converts `markup` (a string, read as UTF-16 units) and returns stop
    // (where matching stopped, in UTF-16 units, or -1 when the whole text
    // matched), hit (true for "Parses OK:", false for "Error! Point:") and
    // the outputs named in options.outputs, all eight when it is absent:
    // report and trace (what the console shows, one after the other); rtf,
    // html (a whole page), fragment (the page's body) and text (LF line
    // ends); json (the run table) and diagnostic (the warnings with their
    // carets, else empty) and diagnostics (the same as objects: line,
    // column, offset, message and the notes, else an empty array). Only the
    // outputs asked for are built. Any other options, or a second argument
    // that is not an object, throw a TypeError.
    // options.head limits the report, the trace or the fragment to a head,
    // for a preview of a long document: { report: n } keeps the report's
    // first n UTF-16 units (fewer where the cut would part a surrogate
    // pair) and stops making it past them, which saves most of its cost;
    // { fragment: n } writes the fragment of the document's first n units
    // of text. The result's `more` then says of each which went on past
    // its head ({ report: true, ... }).
    function convert(markup, given) {
      if (typeof markup !== 'string') throw new TypeError('convert: the markup must be a string');
      const options = check_options(given);
      const wanted = options.outputs || output_names;
      let mask = 0;
      for (const name of wanted) {
        if (!Object.prototype.hasOwnProperty.call(output_numbers, name)) {
          throw new TypeError(`convert: no output named '${name}' (outputs: ${output_names.join(', ')})`);
        }
        mask |= 1 << output_numbers[name];
      }
      const head = options.head;
      const limits = head_limits(head);
      put_markup(markup);
      const stop = core._page_convert(mask, ...limits);
      const result = { stop, hit: core._page_hit() !== 0 };
      for (const name of wanted) {
        const text = output(output_numbers[name]);
        result[name] = name === 'diagnostics' ? diagnostic_objects(text) : text;
      }
      if (head !== undefined) {
        result.more = {};
        for (const name of head_names) {
          if (head[name] === undefined || !wanted.includes(name)) continue;
          result.more[name] = core._page_more(output_numbers[name]) !== 0;
        }
      }
      return result;
    }
    return { convert, sample: output(sample_output), max_nesting_depth: core._page_max_nesting_depth() };
  }
  // </api>

  // Resolves to { convert, sample, max_nesting_depth } once the core is compiled.
  function load(createCore) {
    return createCore().then(bind);
  }

  if (typeof module === 'object' && module.exports) {
    module.exports = { load: () => load(require('./tintweave-core.js')) };
  } else {
    root.Tintweave = { load: () => load(root.createTintweaveCore) };
  }
})(this);
