// The X clipboard owned by a child of our own, over libxcb: xclip offers one
// form per copy, and a plain-text paste then got HTML source.
#include "clipboard/x11_selection.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "text/utf.hpp"

namespace tintweave::clipboard {
namespace {

using steady = std::chrono::steady_clock;

const char* xcb_library = "libxcb.so.1";

// The functions used, found by name in libxcb when --copy runs: a run that
// does not copy neither loads nor binds it and the X libraries it needs.
// clang-format off
#define TINTWEAVE_XCB_FUNCTIONS(F) \
  F(connect) F(connection_has_error) F(get_setup) F(setup_roots_iterator) F(generate_id) F(create_window) \
  F(intern_atom) F(intern_atom_reply) F(get_maximum_request_length) F(change_property) \
  F(change_window_attributes) F(flush) F(poll_for_event) F(wait_for_event) F(get_file_descriptor) \
  F(set_selection_owner) F(get_selection_owner) F(get_selection_owner_reply) F(send_event)
// clang-format on

struct xcb_functions {
// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is a declarator, not an expression
#define TINTWEAVE_XCB_POINTER(name) decltype(&::xcb_##name) name = nullptr;
  TINTWEAVE_XCB_FUNCTIONS(TINTWEAVE_XCB_POINTER)
#undef TINTWEAVE_XCB_POINTER
};

// Filled by load_xcb, before the owner is forked; the library stays loaded.
xcb_functions xcb;

// Empty when every function was found, else why not.
std::string load_xcb() {
  void* library = ::dlopen(xcb_library, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = ::dlerror();
    return error != nullptr ? std::string(error) : std::string(xcb_library) + " could not be loaded";
  }
#define TINTWEAVE_XCB_LOOKUP(name)                                                 \
  xcb.name = reinterpret_cast<decltype(xcb.name)>(::dlsym(library, "xcb_" #name)); \
  if (xcb.name == nullptr) {                                                       \
    ::dlclose(library);                                                            \
    return std::string(xcb_library) + " has no xcb_" #name;                        \
  }
  TINTWEAVE_XCB_FUNCTIONS(TINTWEAVE_XCB_LOOKUP)
#undef TINTWEAVE_XCB_LOOKUP
  return {};
}

xcb_atom_t intern(xcb_connection_t* x, std::string_view name) {
  const xcb_intern_atom_cookie_t cookie = xcb.intern_atom(x, 0, static_cast<std::uint16_t>(name.size()), name.data());
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb.intern_atom_reply(x, cookie, nullptr),
                                                                             &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// UTF-8 as Latin-1, what STRING holds; characters beyond it as '?'.
std::string latin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const utf8_sequence s = read_utf8_sequence(utf8.substr(i));
    out += s.length != 0 && s.code_point <= 0xFF ? static_cast<char>(s.code_point) : '?';
    i += s.length != 0 ? s.length : 1;
  }
  return out;
}

struct offer {
  xcb_atom_t target;
  xcb_atom_t type;  // what the property is said to hold
  const std::string* bytes;
};

// A form sent in pieces: the requestor deletes the property to ask for the
// next, and an empty piece ends it.
struct transfer {
  xcb_window_t requestor;
  xcb_atom_t property;
  xcb_atom_t type;
  std::string_view left;
  steady::time_point deadline;  // for the requestor to take the piece it holds
};

// The child's one-byte answer on the pipe: the selection is held, or why not.
constexpr char answer_owned = 1;
constexpr char answer_taken_first = 2;
constexpr char answer_no_memory = 3;
constexpr char answer_connection = 16;  // + xcb's connection error code

class owner {
 public:
  owner(xcb_connection_t* x, xcb_atom_t clipboard, std::vector<offer> offers, std::chrono::milliseconds piece_limit)
      : x_(x),
        clipboard_(clipboard),
        targets_(intern(x, "TARGETS")),
        incr_(intern(x, "INCR")),
        offers_(std::move(offers)),
        piece_limit_(piece_limit) {
    // One request carries a form whole up to its largest size; beyond it,
    // pieces of a quarter of that, as xclip sends them (4 MiB on a server
    // with big requests).
    const std::size_t request = xcb.get_maximum_request_length(x) * std::size_t{4};
    whole_limit_ = request - 64;
    piece_ = std::max<std::size_t>(request / 4, 4096);
    listed_.push_back(targets_);
    for (const offer& o : offers_) listed_.push_back(o.target);
  }

  // Serves the selection until another client has taken it and every
  // transfer begun has ended, or until the display goes.
  [[noreturn]] void serve() {
    const int fd = xcb.get_file_descriptor(x_);
    for (;;) {
      xcb.flush(x_);
      bool handled = false;
      while (xcb_generic_event_t* event = xcb.poll_for_event(x_)) {
        handled = true;
        handle(event);
        std::free(event);
      }
      if (xcb.connection_has_error(x_) != 0) std::_Exit(0);
      const steady::time_point now = steady::now();
      std::vector<xcb_window_t> stalled;
      std::erase_if(transfers_, [&](const transfer& t) {
        if (t.deadline > now) return false;
        stalled.push_back(t.requestor);
        return true;
      });
      for (const xcb_window_t requestor : stalled) forget(requestor);
      if (cleared_ && transfers_.empty()) std::_Exit(0);
      // Handling may have queued requests, and may have read events while
      // it wrote a large piece.
      if (handled || !stalled.empty()) continue;
      int wait = -1;  // for ever, unless a transfer waits
      if (!transfers_.empty()) {
        const steady::time_point first = std::ranges::min(transfers_, {}, &transfer::deadline).deadline;
        wait = static_cast<int>(
            std::clamp<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(first - now).count(), 0, 60000));
      }
      pollfd readable{fd, POLLIN, 0};
      ::poll(&readable, 1, wait);
    }
  }

 private:
  void handle(xcb_generic_event_t* event) {
    switch (event->response_type & 0x7F) {
      case 0: {  // an error: a requestor's window gone under a transfer
        const auto* error = reinterpret_cast<xcb_generic_error_t*>(event);
        if (error->error_code == XCB_WINDOW) drop(error->resource_id);
        break;
      }
      case XCB_SELECTION_CLEAR:
        // Transfers begun are the data the requestors asked for: they end first.
        cleared_ = true;
        break;
      case XCB_SELECTION_REQUEST:
        answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
        break;
      case XCB_PROPERTY_NOTIFY: {
        const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
        if (notify->state == XCB_PROPERTY_DELETE) send_next(notify->window, notify->atom);
        break;
      }
      case XCB_DESTROY_NOTIFY:
        drop(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
        break;
      default:
        break;
    }
  }

  void answer(const xcb_selection_request_event_t& request) {
    // Old clients name no property: the target is then the property.
    const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    xcb_atom_t answered = XCB_ATOM_NONE;
    if (request.selection == clipboard_ && request.target == targets_) {
      xcb.change_property(x_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                          static_cast<std::uint32_t>(listed_.size()), listed_.data());
      answered = property;
    } else if (request.selection == clipboard_) {
      const auto o = std::ranges::find(offers_, request.target, &offer::target);
      if (o != offers_.end()) {
        send(request.requestor, property, *o);
        answered = property;
      }
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = answered;
    xcb.send_event(x_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
  }

  void send(xcb_window_t requestor, xcb_atom_t property, const offer& o) {
    const std::string& bytes = *o.bytes;
    if (bytes.size() <= whole_limit_) {
      xcb.change_property(x_, XCB_PROP_MODE_REPLACE, requestor, property, o.type, 8,
                          static_cast<std::uint32_t>(bytes.size()), bytes.data());
      return;
    }
    // The deletions that ask for each piece are the requestor's property
    // changes, and its window's end is where a transfer is given up.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb.change_window_attributes(x_, requestor, XCB_CW_EVENT_MASK, &events);
    // The size is a lower bound: past 4 GiB, the largest that 32 bits hold.
    const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), UINT32_MAX));
    xcb.change_property(x_, XCB_PROP_MODE_REPLACE, requestor, property, incr_, 32, 1, &size);
    // A new request on the same property replaces the one it held.
    std::erase_if(transfers_, [&](const transfer& t) { return t.requestor == requestor && t.property == property; });
    transfers_.push_back({requestor, property, o.type, bytes, steady::now() + piece_limit_});
  }

  void send_next(xcb_window_t window, xcb_atom_t property) {
    const auto t = std::ranges::find_if(transfers_, [&](const transfer& candidate) {
      return candidate.requestor == window && candidate.property == property;
    });
    if (t == transfers_.end()) return;
    const std::size_t size = std::min(t->left.size(), piece_);
    xcb.change_property(x_, XCB_PROP_MODE_REPLACE, window, property, t->type, 8, static_cast<std::uint32_t>(size),
                        t->left.data());
    if (size == 0) {
      transfers_.erase(t);
      forget(window);
      return;
    }
    t->left.remove_prefix(size);
    t->deadline = steady::now() + piece_limit_;
  }

  // A requestor's window is gone: its transfers end.
  void drop(xcb_window_t window) {
    std::erase_if(transfers_, [window](const transfer& t) { return t.requestor == window; });
  }

  // Stops listening to a requestor's window once no transfer needs it.
  void forget(xcb_window_t window) {
    if (std::ranges::any_of(transfers_, [window](const transfer& t) { return t.requestor == window; })) return;
    const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb.change_window_attributes(x_, window, XCB_CW_EVENT_MASK, &none);
  }

  xcb_connection_t* x_;
  xcb_atom_t clipboard_;
  xcb_atom_t targets_;
  xcb_atom_t incr_;
  std::vector<offer> offers_;
  std::vector<xcb_atom_t> listed_;
  std::chrono::milliseconds piece_limit_;
  std::size_t whole_limit_ = 0;
  std::size_t piece_ = 0;
  std::vector<transfer> transfers_;
  bool cleared_ = false;
};

[[noreturn]] void answer_and_exit(int ready, char answer) {
  (void)!::write(ready, &answer, 1);
  std::_Exit(5);
}

// In the child: connects, takes the selection, says so on `ready`, serves.
[[noreturn]] void own(const rich_copy& copy, int ready, std::chrono::milliseconds piece_limit) {
  xcb_connection_t* x = xcb.connect(nullptr, nullptr);
  if (const int error = xcb.connection_has_error(x); error != 0) {
    answer_and_exit(ready, static_cast<char>(answer_connection + error));
  }
  const xcb_screen_t* screen = xcb.setup_roots_iterator(xcb.get_setup(x)).data;
  const xcb_window_t window = xcb.generate_id(x);
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb.create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    screen->root_visual, XCB_CW_EVENT_MASK, &events);
  const xcb_atom_t clipboard = intern(x, "CLIPBOARD");
  const xcb_atom_t utf8_string = intern(x, "UTF8_STRING");
  std::string string_text;
  try {
    string_text = latin1(copy.text);
  } catch (const std::bad_alloc&) {
    answer_and_exit(ready, answer_no_memory);
  }
  std::vector<offer> offers = {
      {utf8_string, utf8_string, &copy.text},
      {intern(x, "text/plain;charset=utf-8"), intern(x, "text/plain;charset=utf-8"), &copy.text},
      // Without a charset, the locale's, which is UTF-8 on today's systems.
      {intern(x, "text/plain"), intern(x, "text/plain"), &copy.text},
      {XCB_ATOM_STRING, XCB_ATOM_STRING, &string_text},
      {intern(x, "TEXT"), XCB_ATOM_STRING, &string_text},
      {intern(x, "text/html"), intern(x, "text/html"), &copy.html_fragment},
      {intern(x, "text/rtf"), intern(x, "text/rtf"), &copy.rtf},
      {intern(x, "text/richtext"), intern(x, "text/richtext"), &copy.rtf},
      {intern(x, "application/rtf"), intern(x, "application/rtf"), &copy.rtf},
  };
  owner served(x, clipboard, std::move(offers), piece_limit);

  // The selection's time: a server timestamp from a change to our own window.
  xcb.change_property(x, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
  xcb.flush(x);
  xcb_timestamp_t now = XCB_CURRENT_TIME;
  while (xcb_generic_event_t* event = xcb.wait_for_event(x)) {
    const bool stamped = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
    if (stamped) now = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
    std::free(event);
    if (stamped) break;
  }
  xcb.set_selection_owner(x, window, clipboard, now);
  const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> held(
      xcb.get_selection_owner_reply(x, xcb.get_selection_owner(x, clipboard), nullptr), &std::free);
  if (!held || held->owner != window) answer_and_exit(ready, answer_taken_first);
  if (::write(ready, &answer_owned, 1) != 1) std::_Exit(5);
  ::close(ready);
  served.serve();
}

// What a connection error code of libxcb means to the user.
std::string connection_failure(int code) {
  const char* display = std::getenv("DISPLAY");
  const std::string named = std::string("the X display \"") + (display != nullptr ? display : "") + "\"";
  switch (code) {
    case XCB_CONN_CLOSED_PARSE_ERR:
      return named + " is not a display's name";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return named + " has no such screen";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      return "cannot connect to " + named + ": out of memory";
    default:
      return "cannot connect to " + named + " (no server there, or it refused the connection)";
  }
}

}  // namespace

void use_xcb_library(const char* name) { xcb_library = name; }

x11_result own_x11_clipboard(const rich_copy& copy, std::chrono::milliseconds limit,
                             std::chrono::milliseconds piece_limit) {
  if (std::string why = load_xcb(); !why.empty()) return {x11_outcome::no_library, std::move(why)};
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {x11_outcome::failed, "the clipboard's owner could not be started (no pipe)"};
  // The owner is a grandchild, so that nothing is left to reap: it outlives us.
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return {x11_outcome::failed, "the clipboard's owner could not be started (no process)"};
  }
  if (child == 0) {
    ::close(pipe_ends[0]);
    if (::fork() != 0) std::_Exit(0);
    // It holds none of our streams, belongs to no terminal, and takes the
    // default signal actions.
    ::setsid();
    // Its pid first, so that it can be ended if the display never answers.
    const pid_t self = ::getpid();
    if (::write(pipe_ends[1], &self, sizeof self) != sizeof self) std::_Exit(5);
    const int null = ::open("/dev/null", O_RDWR);
    for (const int fd : {0, 1, 2}) ::dup2(null, fd);
    for (const int s : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(s, SIG_DFL);
    own(copy, pipe_ends[1], piece_limit);
  }
  int child_status = 0;
  while (::waitpid(child, &child_status, 0) < 0 && errno == EINTR) {
  }
  ::close(pipe_ends[1]);
  const auto deadline = steady::now() + limit;
  // Reads `size` bytes by the deadline: 0 done, 1 the pipe ended, -1 time ran out.
  const auto read_by_deadline = [&](void* into, std::size_t size) {
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady::now());
      pollfd ready{pipe_ends[0], POLLIN, 0};
      const int waited = ::poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
      if (waited < 0 && errno == EINTR) continue;
      if (waited == 0) return -1;
      const ssize_t n = ::read(pipe_ends[0], bytes, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return 1;
      bytes += n;
      size -= static_cast<std::size_t>(n);
    }
    return 0;
  };
  pid_t held_by = 0;
  char answer = 0;
  int got = read_by_deadline(&held_by, sizeof held_by);
  if (got == 0) got = read_by_deadline(&answer, 1);
  ::close(pipe_ends[0]);
  if (got < 0) {
    if (held_by > 0) ::kill(held_by, SIGKILL);
    return {x11_outcome::timed_out, {}};
  }
  if (got == 0 && answer == answer_owned) return {x11_outcome::owned, {}};
  if (got == 0 && answer > answer_connection)
    return {x11_outcome::failed, connection_failure(answer - answer_connection)};
  if (got == 0 && answer == answer_taken_first) {
    return {x11_outcome::failed, "another program took the X clipboard as it was being taken"};
  }
  if (got == 0 && answer == answer_no_memory) return {x11_outcome::failed, "the clipboard's owner ran out of memory"};
  return {x11_outcome::failed, "the clipboard's owner ended before it held the X clipboard"};
}

}  // namespace tintweave::clipboard
