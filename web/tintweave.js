// Tintweave's converter over the WebAssembly core (tintweave-core.js): a
// classic script for the page (file:// allows no modules) and a CommonJS
// module for Node, where the tests load it.
(function (root) {
  'use strict';

  // Output numbers of the core's page_output.
  const outputs = { report: 0, trace: 1, rtf: 2, html: 3, fragment: 4, text: 5, json: 6, diagnostic: 7 };
  const sample_output = 8;
  const utf8 = new TextDecoder('utf-8');

  function bind(core) {
    function output(which) {
      const at = core._page_output(which);
      const size = core._page_output_size(which);
      return utf8.decode(core.HEAPU8.subarray(at, at + size));
    }

    // Converts `markup` (a string: UTF-16 units, passed as they are). report
    // and trace are what the console shows, one after the other; rtf, html
    // (a whole page), fragment (the page's body) and text (LF line ends) are
    // the renderings; json is the run table, diagnostic the warning with its
    // caret for a text not matched in full (else empty); stop is where matching stopped, or -1 when it matched
    // the whole text; hit tells "Parses OK:" from "Error! Point:".
    function convert(markup) {
      const at = core._page_input(markup.length) >>> 1;
      const heap = core.HEAPU16;  // after the call: memory may have grown
      for (let i = 0; i < markup.length; ++i) heap[at + i] = markup.charCodeAt(i);
      const stop = core._page_convert();
      const result = { stop, hit: core._page_hit() !== 0 };
      for (const name in outputs) result[name] = output(outputs[name]);
      return result;
    }
    return { convert, sample: output(sample_output), max_nesting_depth: core._page_max_nesting_depth() };
  }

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
