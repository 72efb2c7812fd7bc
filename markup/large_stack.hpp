#pragma once

#include <cstddef>
#include <functional>

namespace tintweave {

// Runs `work` to completion on a fresh thread with a stack of `stack_bytes`
// (reserved address space, committed as the thread reaches it, except under
// Wine, which commits it whole) and rethrows what it threw.
void run_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

// Runs `work` to completion on the process's one parser thread and rethrows
// what it threw. The thread is made on first use with a stack of
// `stack_bytes` and kept for later calls, which take turns on it; `work`
// must not call back into code that may wait for the thread.
void run_on_parser_thread(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace tintweave
