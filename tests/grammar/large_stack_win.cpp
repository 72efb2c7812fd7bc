#include <process.h>
#include <windows.h>

#include <exception>
#include <system_error>

#include "tests/grammar/large_stack.hpp"

namespace tintweave {
namespace {

struct job {
  const std::function<void()>* work;
  std::exception_ptr error;
};

unsigned __stdcall run_job(void* arg) {
  auto& j = *static_cast<job*>(arg);
  try {
    (*j.work)();
  } catch (...) {
    j.error = std::current_exception();
  }
  return 0;
}

}  // namespace

void run_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  job j{&work, nullptr};
  // The size is a reservation, not a commitment: without this flag Windows
  // commits the whole stack up front (and pthread_create does not pass it).
  const auto thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), run_job, &j,
                                                              STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (thread == nullptr)
    throw std::system_error(errno, std::generic_category(), "cannot start a thread for the parser");
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  if (j.error) std::rethrow_exception(j.error);
}

}  // namespace tintweave
