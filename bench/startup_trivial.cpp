// The trivial C++ program that bench/startup holds tintweave's start against:
// it uses the C++ library (strings, a vector, operator new), so that it is
// linked with it and pays for binding it, and does nothing else.
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string out = "a" + (args.empty() ? std::string() : args[0]);
  std::fwrite(out.data(), 1, out.size(), stdout);
}
