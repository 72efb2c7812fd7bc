/*
 * Runs work on a new POSIX thread with a stack of the given size and blocks until it ends,
 * carrying any exception back through a job on the caller's stack.
 */
#include <pthread.h>

#include <exception>
#include <system_error>

#include "tests/grammar/large_stack.hpp"

namespace tintweave {
namespace {

struct job {
  const std::function<void()>* work;
  std::exception_ptr error;
};

void* run_job(void* arg) {
  auto& j = *static_cast<job*>(arg);
  try {
    (*j.work)();
  } catch (...) {
    j.error = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void run_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  job j{&work, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, run_job, &j);
  pthread_attr_destroy(&attr);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "cannot start a thread for the parser");
  // Must come before j.error is read and j goes out of scope, as the thread holds a raw pointer to
  // it.
  pthread_join(thread, nullptr);
  if (j.error) std::rethrow_exception(j.error);
}

}  // namespace tintweave
