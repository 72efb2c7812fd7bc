#pragma once

namespace tintweave::testing {

// Blocks obtained through operator new and not yet returned, in this
// process. Linking allocation_counter.cpp replaces the global operators.
long live_allocations();

}  // namespace tintweave::testing
