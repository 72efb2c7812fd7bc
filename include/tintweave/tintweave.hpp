// Tintweave's C++ interface: inline wrappers over the C functions of
// tintweave.h, so that programs depend only on the library's C ABI. C++17.
//
// Errors are exceptions (tintweave::error, std::bad_alloc); markup the
// grammar does not match in full is not an error (see parse_outcome).
// Conversions on several threads run at once (see tintweave.h).
#ifndef TINTWEAVE_HPP
#define TINTWEAVE_HPP

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tintweave/tintweave.h"

namespace tintweave {

// The formats convert() writes; see tw_format. The last three need
// convert_options (tw_convert).
enum class output_format {
  rtf = TW_FORMAT_RTF,
  html = TW_FORMAT_HTML,
  text = TW_FORMAT_TEXT,
  ansi = TW_FORMAT_ANSI,
  json = TW_FORMAT_JSON,
  html_fragment = TW_FORMAT_HTML_FRAGMENT,
  none = TW_FORMAT_NONE
};

// How far the grammar matched.
struct parse_outcome {
  std::size_t stop = 0;        // where matching ended: UTF-16 code units from the start of the markup
  std::ptrdiff_t length = -1;  // UTF-16 code units matched by the start rule; -1 without a hit
  bool hit = false;            // the grammar matched a non-empty leading part
  bool full = false;           // hit, and stop is the end of the markup
};

// The rendered text and the parse outcome.
struct conversion {
  std::string output;  // bytes in the requested format (UTF-8, or ASCII for RTF)
  parse_outcome outcome;
};

// A failure of the library: invalid UTF-8 (with its byte offset), an invalid
// argument, or a resource the system refused.
class error : public std::runtime_error {
 public:
  error(tw_status status, std::size_t byte_offset)
      : std::runtime_error(message(status, byte_offset)), status_(status), byte_offset_(byte_offset) {}

  tw_status status() const noexcept { return status_; }
  // With TW_ERROR_ENCODING: the offset of the first invalid byte of the markup.
  std::size_t byte_offset() const noexcept { return byte_offset_; }

 private:
  static std::string message(tw_status status, std::size_t byte_offset) {
    std::string text = tw_status_message(status);
    if (status == TW_ERROR_ENCODING) text += " at byte " + std::to_string(byte_offset);
    return text;
  }

  tw_status status_;
  std::size_t byte_offset_;
};

// A rich text target that receives the renderer's five operations, as a Rich
// Edit control does; the units and position rule are tw_rich_edit's.
// Implementations may throw: the exception ends the rendering and reaches
// the caller of render().
class rich_edit_target {
 public:
  virtual ~rich_edit_target() = default;

  virtual void set_default_format(const tw_char_format& format) = 0;
  virtual void set_text(std::u16string_view text) = 0;
  // max -1 means the end.
  virtual void set_selection(std::int32_t min, std::int32_t max) = 0;
  virtual void replace_selection(std::u16string_view text) = 0;
  virtual void set_selection_format(const tw_char_format& format) = 0;
};

namespace detail {

// Carries a C++ exception from a callback across the C library: the first
// one is kept, later calls are skipped, and it is rethrown on return.
struct callback_state {
  std::ostream* report = nullptr;
  rich_edit_target* target = nullptr;
  std::exception_ptr failure;

  template <class Call>
  void guard(Call&& call) noexcept {
    if (failure) return;
    try {
      call();
    } catch (...) {
      failure = std::current_exception();
    }
  }
};

inline void write_report(void* context, const char* utf8, std::size_t size) {
  auto* state = static_cast<callback_state*>(context);
  state->guard([&] { state->report->write(utf8, static_cast<std::streamsize>(size)); });
}

inline std::u16string_view view(const std::uint16_t* text, std::size_t length) {
  return {reinterpret_cast<const char16_t*>(text), length};
}

inline tw_rich_edit c_target(callback_state& state) {
  tw_rich_edit target{};
  target.context = &state;
  target.set_default_format = [](void* c, const tw_char_format* f) {
    auto* s = static_cast<callback_state*>(c);
    s->guard([&] { s->target->set_default_format(*f); });
  };
  target.set_text = [](void* c, const std::uint16_t* text, std::size_t length) {
    auto* s = static_cast<callback_state*>(c);
    s->guard([&] { s->target->set_text(view(text, length)); });
  };
  target.set_selection = [](void* c, std::int32_t min, std::int32_t max) {
    auto* s = static_cast<callback_state*>(c);
    s->guard([&] { s->target->set_selection(min, max); });
  };
  target.replace_selection = [](void* c, const std::uint16_t* text, std::size_t length) {
    auto* s = static_cast<callback_state*>(c);
    s->guard([&] { s->target->replace_selection(view(text, length)); });
  };
  target.set_selection_format = [](void* c, const tw_char_format* f) {
    auto* s = static_cast<callback_state*>(c);
    s->guard([&] { s->target->set_selection_format(*f); });
  };
  return target;
}

inline parse_outcome outcome_of(const tw_outcome& o) { return {o.stop, o.length, o.hit != 0, o.full != 0}; }

// Rethrows a callback's exception, else turns a failed status into one.
inline void finish(tw_status status, const tw_outcome& o, const callback_state& state) {
  if (state.failure) std::rethrow_exception(state.failure);
  if (status == TW_ERROR_MEMORY) throw std::bad_alloc();
  if (status != TW_OK) throw error(status, o.error_offset);
}

inline const std::uint16_t* units(std::u16string_view text) {
  return reinterpret_cast<const std::uint16_t*>(text.data());
}

}  // namespace detail

namespace detail {

struct tw_deleter {
  void operator()(char* buffer) const noexcept { tw_free(buffer); }
};

// One conversion through the C function `call`, which takes the report
// callback, its context, the output's buffer and size, and the outcome.
template <class Call>
conversion convert_with(std::ostream* report, Call&& call) {
  callback_state state;
  state.report = report;
  char* bytes = nullptr;
  std::size_t size = 0;
  tw_outcome o{};
  const tw_status status = call(report ? write_report : nullptr, &state, &bytes, &size, &o);
  const std::unique_ptr<char, tw_deleter> owned(bytes);
  finish(status, o, state);
  return {std::string(bytes, size), outcome_of(o)};
}

// One rendering through the C function `call`, which takes the target, the
// report callback, its context and the outcome.
template <class Call>
parse_outcome render_with(rich_edit_target& target, std::ostream* report, Call&& call) {
  callback_state state;
  state.report = report;
  state.target = &target;
  const tw_rich_edit c = c_target(state);
  tw_outcome o{};
  finish(call(&c, report ? write_report : nullptr, &state, &o), o, state);
  return outcome_of(o);
}

}  // namespace detail

// Converts markup to `format`. With a `report` stream, the parse report and
// the rendering trace are written to it (UTF-8), as the program prints them.
// UTF-8 markup is taken as it stands (no BOM is removed); invalid UTF-8
// throws tintweave::error with the byte offset.
inline conversion convert(std::string_view utf8, output_format format, std::ostream* report = nullptr) {
  return detail::convert_with(report, [&](auto... out) {
    return tw_convert_utf8(utf8.data(), utf8.size(), static_cast<tw_format>(format), out...);
  });
}

// The same for UTF-16 markup; unpaired surrogates are kept.
inline conversion convert(std::u16string_view utf16, output_format format, std::ostream* report = nullptr) {
  return detail::convert_with(report, [&](auto... out) {
    return tw_convert_utf16(detail::units(utf16), utf16.size(), static_cast<tw_format>(format), out...);
  });
}

// Renders markup into `target` (replacing its content), with the report and
// trace to `report` when given.
inline parse_outcome render(std::string_view utf8, rich_edit_target& target, std::ostream* report = nullptr) {
  return detail::render_with(target, report,
                             [&](auto... rest) { return tw_render_utf8(utf8.data(), utf8.size(), rest...); });
}

inline parse_outcome render(std::u16string_view utf16, rich_edit_target& target, std::ostream* report = nullptr) {
  return detail::render_with(
      target, report, [&](auto... rest) { return tw_render_utf16(detail::units(utf16), utf16.size(), rest...); });
}

// ---- tw_convert: options, diagnostics and places in the caller's units ----

struct convert_options {
  output_format format = output_format::rtf;
  std::string title;       // empty: "Tintweave"
  std::string input_name;  // the run table's "input"; empty: "<markup>"
  tw_line_end line_end = TW_LINE_END_NATIVE;
  bool keep_bom = false;  // a leading byte order mark as markup, rather than dropped
  bool lint = false;
  std::ostream* report = nullptr;      // the report and trace, when given
  rich_edit_target* target = nullptr;  // also rendered into, when given
};

// A diagnostic with its notes; see tw_diagnostic.
struct diagnostic {
  tw_severity severity = TW_SEVERITY_NOTE;
  std::string message;
  tw_position position{};
  std::vector<diagnostic> notes;
};

struct converted {
  std::string output;
  parse_outcome outcome;
  tw_position stop{};  // the stop point in UTF-8 bytes and UTF-16 units, with its line and column
  std::vector<diagnostic> diagnostics;
};

namespace detail {

inline diagnostic copy_of(const tw_diagnostic& d) {
  diagnostic out{d.severity, d.message, d.position, {}};
  for (std::size_t i = 0; i < d.note_count; ++i) out.notes.push_back(copy_of(*d.notes[i]));
  return out;
}

// A callback's exception stops the conversion at once (a non-zero status);
// convert() rethrows it.
template <class Call>
int stopping(callback_state& state, Call&& call) noexcept {
  state.guard(call);
  return state.failure ? 1 : 0;
}

inline tw_target c_status_target(callback_state& state) {
  tw_target target{};
  target.size = sizeof target;
  target.context = &state;
  target.set_default_format = [](void* c, const tw_char_format* f) {
    auto* s = static_cast<callback_state*>(c);
    return stopping(*s, [&] { s->target->set_default_format(*f); });
  };
  target.set_text = [](void* c, const std::uint16_t* text, std::size_t length) {
    auto* s = static_cast<callback_state*>(c);
    return stopping(*s, [&] { s->target->set_text(view(text, length)); });
  };
  target.set_selection = [](void* c, std::int32_t min, std::int32_t max) {
    auto* s = static_cast<callback_state*>(c);
    return stopping(*s, [&] { s->target->set_selection(min, max); });
  };
  target.replace_selection = [](void* c, const std::uint16_t* text, std::size_t length) {
    auto* s = static_cast<callback_state*>(c);
    return stopping(*s, [&] { s->target->replace_selection(view(text, length)); });
  };
  target.set_selection_format = [](void* c, const tw_char_format* f) {
    auto* s = static_cast<callback_state*>(c);
    return stopping(*s, [&] { s->target->set_selection_format(*f); });
  };
  return target;
}

struct result_deleter {
  void operator()(tw_result* r) const noexcept { tw_result_free(r); }
};

inline converted convert_with_options(const void* markup, std::size_t size, tw_encoding encoding,
                                      const convert_options& options) {
  callback_state state;
  state.report = options.report;
  state.target = options.target;
  const tw_target target = c_status_target(state);
  tw_options o{};
  o.size = sizeof o;
  o.format = static_cast<tw_format>(options.format);
  o.encoding = encoding;
  o.title = options.title.empty() ? nullptr : options.title.c_str();
  o.input_name = options.input_name.empty() ? nullptr : options.input_name.c_str();
  o.line_end = options.line_end;
  o.keep_bom = options.keep_bom ? 1 : 0;
  o.lint = options.lint ? 1 : 0;
  if (options.report) {
    o.report = [](void* c, const char* utf8, std::size_t length) {
      auto* s = static_cast<callback_state*>(c);
      return stopping(*s, [&] { s->report->write(utf8, static_cast<std::streamsize>(length)); });
    };
    o.report_context = &state;
  }
  o.target = options.target ? &target : nullptr;
  tw_result* raw = nullptr;
  const tw_status status = tw_convert(markup, size, &o, &raw);
  const std::unique_ptr<tw_result, result_deleter> result(raw);
  if (state.failure) std::rethrow_exception(state.failure);
  if (status == TW_ERROR_MEMORY) throw std::bad_alloc();
  if (status != TW_OK) {
    const bool located = result && result->diagnostic_count > 0;
    throw error(status, located ? result->diagnostics[0]->position.utf8_offset : 0);
  }
  converted out{std::string(result->output, result->output_size),
                {result->stop.utf16_offset, result->length, result->hit != 0, result->full != 0},
                result->stop,
                {}};
  for (std::size_t i = 0; i < result->diagnostic_count; ++i)
    out.diagnostics.push_back(copy_of(*result->diagnostics[i]));
  return out;
}

}  // namespace detail

// Converts markup as the command line does, with its diagnostics (see
// tw_convert). An exception from the report stream or the target stops the
// conversion at once and reaches the caller; invalid UTF-8 throws
// tintweave::error with the byte offset.
inline converted convert(std::string_view utf8, const convert_options& options) {
  return detail::convert_with_options(utf8.data(), utf8.size(), TW_ENCODING_UTF8, options);
}

inline converted convert(std::u16string_view utf16, const convert_options& options) {
  return detail::convert_with_options(utf16.data(), utf16.size(), TW_ENCODING_UTF16, options);
}

#ifdef _WIN32
// Renders markup into the caller's Rich Edit control (an HWND of class
// RichEdit20W or later), as the dialog program's OK does. Call it on the
// window's thread.
inline parse_outcome render_window(std::wstring_view markup, void* window, std::ostream* report = nullptr) {
  static_assert(sizeof(wchar_t) == sizeof(std::uint16_t));
  detail::callback_state state;
  state.report = report;
  tw_outcome o{};
  const tw_status status = tw_render_window(reinterpret_cast<const std::uint16_t*>(markup.data()), markup.size(),
                                            window, report ? detail::write_report : nullptr, &state, &o);
  detail::finish(status, o, state);
  return detail::outcome_of(o);
}
#endif

// The library's version, four numbers with dots between them.
inline const char* version() noexcept { return tw_version(); }

}  // namespace tintweave

#endif
