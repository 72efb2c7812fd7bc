#include "markup/large_stack.hpp"

#include <pthread.h>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>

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

void* run_job(void* arg) {
  run(*static_cast<job*>(arg));
  return nullptr;
}

pthread_t start_thread(std::size_t stack_bytes, void* (*entry)(void*), void* arg) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, entry, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "cannot start the parser thread");
  return thread;
}

// The long-lived parser thread and the one job slot it serves.
struct parser_thread {
  std::mutex lock;
  std::condition_variable changed;
  job* pending = nullptr;  // set by a caller, cleared by the thread when done
  bool stopping = false;
  pthread_t thread{};

  static void* serve(void* arg) {
    auto* self = static_cast<parser_thread*>(arg);
    std::unique_lock<std::mutex> hold(self->lock);
    for (;;) {
      self->changed.wait(hold, [self] { return self->pending != nullptr || self->stopping; });
      if (self->stopping) return nullptr;
      run(*self->pending);
      self->pending = nullptr;
      self->changed.notify_all();
    }
  }
};

// Callers take turns under `turn`; `current` is made on first use. After a
// fork the child has no such thread: it drops the parent's (its lock and
// condition may hold the state of threads the child lacks) and makes its own
// on next use. At exit (and when a shared library is unloaded) the thread is
// stopped and joined; later calls get a thread of their own.
std::mutex turn;
parser_thread* current = nullptr;
bool closed = false;

void before_fork() { turn.lock(); }
void after_fork_in_parent() { turn.unlock(); }
void after_fork_in_child() {
  current = nullptr;  // the parent's, left as it is
  turn.unlock();
}

struct parser_thread_owner {
  ~parser_thread_owner() {
    const std::lock_guard<std::mutex> hold_turn(turn);
    closed = true;
    if (current == nullptr) return;
    {
      const std::lock_guard<std::mutex> hold(current->lock);
      current->stopping = true;
    }
    current->changed.notify_all();
    pthread_join(current->thread, nullptr);
    delete current;
    current = nullptr;
  }
} owner;

}  // namespace

void run_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  job j{&work, nullptr};
  pthread_join(start_thread(stack_bytes, run_job, &j), nullptr);
  if (j.error) std::rethrow_exception(j.error);
}

void run_on_parser_thread(std::size_t stack_bytes, const std::function<void()>& work) {
  std::unique_lock<std::mutex> hold_turn(turn);
  if (closed) {
    hold_turn.unlock();
    return run_with_stack(stack_bytes, work);
  }
  if (current == nullptr) {
    static const int registered = pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child);
    (void)registered;
    auto made = std::make_unique<parser_thread>();
    made->thread = start_thread(stack_bytes, parser_thread::serve, made.get());
    current = made.release();
  }
  job j{&work, nullptr};
  {
    std::unique_lock<std::mutex> hold(current->lock);
    current->pending = &j;
    current->changed.notify_all();
    current->changed.wait(hold, [] { return current->pending == nullptr; });
  }
  hold_turn.unlock();
  if (j.error) std::rethrow_exception(j.error);
}

}  // namespace tintweave
