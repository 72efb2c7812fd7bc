// The X clipboard owned by a child of our own, over libxcb: xclip offers one
// form per copy, and a plain-text paste then got HTML source.
#include "clipboard/x11_selection.hpp"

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
#include <memory>
#include <string_view>
#include <vector>

#include "text/utf.hpp"

namespace tintweave::clipboard {
namespace {

xcb_atom_t intern(xcb_connection_t* x, std::string_view name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(x, 0, static_cast<std::uint16_t>(name.size()), name.data());
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(x, cookie, nullptr),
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

// Serves the selection until another client takes it or the display goes.
[[noreturn]] void serve(xcb_connection_t* x, xcb_atom_t clipboard, const std::vector<offer>& offers,
                        xcb_atom_t targets) {
  std::vector<xcb_atom_t> listed{targets};
  for (const offer& o : offers) listed.push_back(o.target);
  while (xcb_generic_event_t* event = xcb_wait_for_event(x)) {
    const std::uint8_t kind = event->response_type & 0x7F;
    if (kind == XCB_SELECTION_CLEAR) std::_Exit(0);
    if (kind == XCB_SELECTION_REQUEST) {
      const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
      // Old clients name no property: the target is then the property.
      const xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property : request->target;
      xcb_atom_t answered = XCB_ATOM_NONE;
      if (request->selection == clipboard && request->target == targets) {
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(listed.size()), listed.data());
        answered = property;
      } else if (request->selection == clipboard) {
        for (const offer& o : offers) {
          if (o.target != request->target) continue;
          xcb_change_property(x, XCB_PROP_MODE_REPLACE, request->requestor, property, o.type, 8,
                              static_cast<std::uint32_t>(o.bytes->size()), o.bytes->data());
          answered = property;
          break;
        }
      }
      xcb_selection_notify_event_t notify{};
      notify.response_type = XCB_SELECTION_NOTIFY;
      notify.time = request->time;
      notify.requestor = request->requestor;
      notify.selection = request->selection;
      notify.target = request->target;
      notify.property = answered;
      xcb_send_event(x, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
      xcb_flush(x);
    }
    std::free(event);
  }
  std::_Exit(0);
}

// In the child: connects, takes the selection, says so on `ready`, serves.
[[noreturn]] void own(const rich_copy& copy, int ready) {
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x) != 0) std::_Exit(3);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  const xcb_window_t window = xcb_generate_id(x);
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    screen->root_visual, XCB_CW_EVENT_MASK, &events);
  const xcb_atom_t clipboard = intern(x, "CLIPBOARD");
  const xcb_atom_t targets = intern(x, "TARGETS");
  const xcb_atom_t utf8_string = intern(x, "UTF8_STRING");
  // Lives as long as the owner: own() does not return.
  const std::string string_text = latin1(copy.text);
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
  // One request carries a form whole; larger ones would need the INCR protocol.
  const std::size_t largest = xcb_get_maximum_request_length(x) * std::size_t{4} - 64;
  std::erase_if(offers, [largest](const offer& o) { return o.bytes->size() > largest; });

  // The selection's time: a server timestamp from a change to our own window.
  xcb_change_property(x, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
  xcb_flush(x);
  xcb_timestamp_t now = XCB_CURRENT_TIME;
  while (xcb_generic_event_t* event = xcb_wait_for_event(x)) {
    const bool stamped = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
    if (stamped) now = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
    std::free(event);
    if (stamped) break;
  }
  xcb_set_selection_owner(x, window, clipboard, now);
  const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
      xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, clipboard), nullptr), &std::free);
  if (!owner || owner->owner != window) std::_Exit(4);
  const char yes = 1;
  if (::write(ready, &yes, 1) != 1) std::_Exit(5);
  ::close(ready);
  serve(x, clipboard, offers, targets);
}

}  // namespace

x11_outcome own_x11_clipboard(const rich_copy& copy, std::chrono::milliseconds limit) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return x11_outcome::no_display;
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return x11_outcome::refused;
  // The owner is a grandchild, so that nothing is left to reap: it outlives us.
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return x11_outcome::refused;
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
    own(copy, pipe_ends[1]);
  }
  int child_status = 0;
  while (::waitpid(child, &child_status, 0) < 0 && errno == EINTR) {
  }
  ::close(pipe_ends[1]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Reads `size` bytes by the deadline: 0 done, 1 the pipe ended, -1 time ran out.
  const auto read_by_deadline = [&](void* into, std::size_t size) {
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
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
  pid_t owner = 0;
  char answer = 0;
  int got = read_by_deadline(&owner, sizeof owner);
  if (got == 0) got = read_by_deadline(&answer, 1);
  ::close(pipe_ends[0]);
  if (got == 0 && answer == 1) return x11_outcome::owned;
  if (got < 0) {
    if (owner > 0) ::kill(owner, SIGKILL);
    return x11_outcome::timed_out;
  }
  return x11_outcome::refused;
}

}  // namespace tintweave::clipboard
