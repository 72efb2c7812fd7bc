# WebAssembly build of the core with Debian's emscripten, for the browser page.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
