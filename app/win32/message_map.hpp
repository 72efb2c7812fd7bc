#pragma once

#include <windows.h>

#include <span>

namespace win {

class CCmdTarget;

// Calls one handler with the message's parameters and returns what the
// dialog procedure should return for it.
using message_thunk = INT_PTR (*)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);

// One row of a message table. For WM_COMMAND the row matches one command id
// and notification code; for any other message the message alone.
struct message_entry {
  UINT message;
  UINT id;
  UINT code;
  message_thunk thunk;
};

// A class's own rows and its base class's table, searched in that order.
struct message_map {
  const message_map* base;
  std::span<const message_entry> entries;
};

// Something that handles messages or commands through a message table.
class CCmdTarget {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;

  // The table of the object's most derived class. Each class with rows of
  // its own defines ThisMessageMap and overrides this to return it.
  virtual const message_map& GetMessageMap() const { return ThisMessageMap(); }
  static const message_map& ThisMessageMap();

  // The first matching row of this object's tables, most derived first; null if none.
  const message_entry* FindEntry(UINT message, WPARAM wParam) const;
};

namespace detail {

template <class T, class R, class... A>
T class_of(R (T::*)(A...));

template <auto Handler>
using handler_class = decltype(class_of(Handler));

template <auto Handler>
auto& target_of(CCmdTarget& target) {
  return static_cast<handler_class<Handler>&>(target);
}

}  // namespace detail

// Rows for the handlers the shell uses; each names a member function.

// WM_COMMAND from control or command `id` with notification `code`: void Handler().
template <auto Handler>
constexpr message_entry on_command(UINT id, UINT code = BN_CLICKED) {
  return {WM_COMMAND, id, code, [](CCmdTarget& t, WPARAM, LPARAM) -> INT_PTR {
            (detail::target_of<Handler>(t).*Handler)();
            return TRUE;
          }};
}

// Any other `message`, such as one of the WM_APP range: void Handler().
template <auto Handler>
constexpr message_entry on_message(UINT message) {
  return {message, 0, 0, [](CCmdTarget& t, WPARAM, LPARAM) -> INT_PTR {
            (detail::target_of<Handler>(t).*Handler)();
            return TRUE;
          }};
}

// WM_SYSCOMMAND: void Handler(UINT id, LPARAM lParam).
template <auto Handler>
constexpr message_entry on_sys_command() {
  return {WM_SYSCOMMAND, 0, 0, [](CCmdTarget& t, WPARAM wParam, LPARAM lParam) -> INT_PTR {
            (detail::target_of<Handler>(t).*Handler)(static_cast<UINT>(wParam), lParam);
            return TRUE;
          }};
}

// WM_PAINT: void Handler().
template <auto Handler>
constexpr message_entry on_paint() {
  return {WM_PAINT, 0, 0, [](CCmdTarget& t, WPARAM, LPARAM) -> INT_PTR {
            (detail::target_of<Handler>(t).*Handler)();
            return TRUE;
          }};
}

// WM_QUERYDRAGICON: HCURSOR Handler(). A dialog procedure returns this
// message's result directly instead of through DWLP_MSGRESULT.
template <auto Handler>
constexpr message_entry on_query_drag_icon() {
  return {WM_QUERYDRAGICON, 0, 0, [](CCmdTarget& t, WPARAM, LPARAM) -> INT_PTR {
            return reinterpret_cast<INT_PTR>((detail::target_of<Handler>(t).*Handler)());
          }};
}

}  // namespace win
