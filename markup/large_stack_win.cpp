#include <process.h>
#include <windows.h>

#include <exception>
#include <system_error>

#include "markup/large_stack.hpp"

namespace tintweave {
namespace {

struct job {
  const std::function<void()>* work;
  std::exception_ptr error;
};

void run(job& j) {
  try {
    (*j.work)();
  } catch (...) {
    j.error = std::current_exception();
  }
}

unsigned __stdcall run_job(void* arg) {
  run(*static_cast<job*>(arg));
  return 0;
}

HANDLE start_thread(std::size_t stack_bytes, unsigned(__stdcall* entry)(void*), void* arg) {
  // The size is a reservation, not a commitment: without this flag Windows
  // commits the whole stack up front (and pthread_create does not pass it).
  const auto thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), entry, arg,
                                                              STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (thread == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot start the parser thread");
  }
  return thread;
}

// The long-lived parser thread: callers take turns under `turn` and hand it
// one job at a time through `pending`. It is never stopped: joining it from a
// static destructor would run under the loader lock when the DLL is unloaded,
// which its own exit needs, so it holds a reference to the module it runs in
// instead (the DLL then stays loaded) and ends with the process.
SRWLOCK turn = SRWLOCK_INIT;
SRWLOCK lock = SRWLOCK_INIT;
CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
job* pending = nullptr;
bool started = false;

unsigned __stdcall serve(void*) {
  AcquireSRWLockExclusive(&lock);
  for (;;) {
    while (pending == nullptr) SleepConditionVariableSRW(&changed, &lock, INFINITE, 0);
    run(*pending);
    pending = nullptr;
    WakeAllConditionVariable(&changed);
  }
}

void pin_this_module() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&serve), &self);
}

}  // namespace

void run_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  job j{&work, nullptr};
  const HANDLE thread = start_thread(stack_bytes, run_job, &j);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  if (j.error) std::rethrow_exception(j.error);
}

void run_on_parser_thread(std::size_t stack_bytes, const std::function<void()>& work) {
  AcquireSRWLockExclusive(&turn);
  job j{&work, nullptr};
  try {
    if (!started) {
      CloseHandle(start_thread(stack_bytes, serve, nullptr));
      pin_this_module();
      started = true;
    }
  } catch (...) {
    ReleaseSRWLockExclusive(&turn);
    throw;
  }
  AcquireSRWLockExclusive(&lock);
  pending = &j;
  WakeAllConditionVariable(&changed);
  while (pending != nullptr) SleepConditionVariableSRW(&changed, &lock, INFINITE, 0);
  ReleaseSRWLockExclusive(&lock);
  ReleaseSRWLockExclusive(&turn);
  if (j.error) std::rethrow_exception(j.error);
}

}  // namespace tintweave
