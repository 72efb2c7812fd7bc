# Makes the package's ES module from web/tintweave.js: the part between its
# api markers, word for word, with an import and an export around it.
# cmake -DSOURCE=tintweave.js -DTARGET=tintweave.mjs -P make_esm.cmake
file(READ ${SOURCE} script)
string(FIND "${script}" "// <api>\n" begin)
string(FIND "${script}" "  // </api>\n" end)
if(begin LESS 0 OR end LESS begin)
  message(FATAL_ERROR "${SOURCE}: the api markers are missing")
endif()
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${script}" ${begin} ${length} api)
file(WRITE ${TARGET}
  "// Tintweave's converter over the WebAssembly core, as an ES module: made\n"
  "// from tintweave.js, whose comments document the API.\n"
  "import createCore from './tintweave-core.mjs';\n\n"
  "  ${api}\n"
  "// Resolves to { convert, sample, max_nesting_depth } once the core is compiled.\n"
  "export function load() {\n"
  "  return createCore().then(bind);\n"
  "}\n")
