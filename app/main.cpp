// Tintweave.exe: a console program (the console shows the parse report and
// the rendering trace) whose one window is the main dialog.
#include <cstdio>
#include <exception>

#include "app/tintweave_app.hpp"

namespace {
CTintweaveApp theApp;
}

int wmain() {
  try {
    return win::AfxWinMain();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Tintweave: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "Tintweave: unexpected exception\n");
  }
  return 1;
}
