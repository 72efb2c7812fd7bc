#pragma once

#include <cstddef>
#include <functional>

namespace tintweave {

// Runs `work` to completion on a fresh thread with a stack of `stack_bytes`
// (reserved address space, committed as the thread reaches it, except under
// Wine, which commits it whole) and rethrows what it threw.
void run_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace tintweave
