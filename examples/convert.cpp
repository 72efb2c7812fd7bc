// Converts the markup given as the argument to HTML, with the C++ interface;
// the parse report and the rendering trace go to standard error.
// Build: c++ -std=c++17 convert.cpp $(pkg-config --cflags --libs tintweave)
#include <iostream>
#include <tintweave/tintweave.hpp>

int main(int argc, char** argv) {
  const char* markup = argc > 1 ? argv[1] : "plain <i>italic</i> <font color=#ff0000>red</font>";
  try {
    const tintweave::conversion result = tintweave::convert(markup, tintweave::output_format::html, &std::cerr);
    std::cout << result.output;
    if (!result.outcome.full) std::cerr << "matched up to " << result.outcome.stop << '\n';
    return 0;
  } catch (const tintweave::error& e) {
    std::cerr << "tintweave " << tintweave::version() << ": " << e.what() << '\n';
    return 1;
  }
}
