#include "markup/large_stack.hpp"

namespace tintweave {

// WebAssembly in a page has no threads without cross-origin isolation, which
// a page opened from file:// never has. The module's one stack is sized for
// the nesting limit when it is linked (wasm/CMakeLists.txt), so the work runs
// right here.
void run_with_stack(std::size_t, const std::function<void()>& work) { work(); }

void run_on_parser_thread(std::size_t, const std::function<void()>& work) { work(); }

}  // namespace tintweave
