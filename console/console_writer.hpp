#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "text/wide_string.hpp"

namespace tintweave {

// Standard output for the parse report, the rendering trace and tree dumps.
// Narrow (ASCII) and wide (UTF-16) pieces come out in the order written; one
// writer serves both, because a C stdio stream cannot take both kinds.
class console_writer {
 public:
  virtual ~console_writer() = default;

  virtual void write_narrow(std::string_view text) = 0;
  virtual void write_wide(wide_view text) = 0;
  virtual void flush() {}
  // False for a writer that drops everything, so callers can skip formatting.
  virtual bool enabled() const { return true; }
  // Whether write_wide(text) does just what write_narrow of text's UTF-8
  // does (lone surrogates as U+FFFD), so that a caller may encode wide text
  // itself and gather it with its narrow text. Not for a terminal, which
  // is shown the controls of wide text instead of their effect.
  virtual bool wide_is_utf8() const { return false; }
  // The first write to the device that failed, if any; what follows it is
  // dropped, so a closed pipe ends the report but not the run.
  virtual std::error_code write_error() const { return {}; }

  console_writer& operator<<(std::string_view text) {
    write_narrow(text);
    return *this;
  }
  console_writer& operator<<(const char* text) { return *this << std::string_view(text); }
  console_writer& operator<<(wide_view text) {
    write_wide(text);
    return *this;
  }
  console_writer& operator<<(const char16_t* text) { return *this << wide_view(text); }
  console_writer& operator<<(std::int64_t number);
};

// Collects everything as UTF-8 in `text`; what tests compare against golden files.
class string_console final : public console_writer {
 public:
  void write_narrow(std::string_view text) override { this->text.append(text); }
  void write_wide(wide_view text) override;
  bool wide_is_utf8() const override { return true; }

  std::string text;
};

// Drops everything (the command line's --quiet).
class null_console final : public console_writer {
 public:
  void write_narrow(std::string_view) override {}
  void write_wide(wide_view) override {}
  bool enabled() const override { return false; }
};

// The process's standard output, buffered. UTF-8 on Linux and whenever it is
// redirected; on a Windows console it goes through WriteConsoleW so that no
// character is lost to the console's code page. Flushed at exit.
// When standard output is a terminal, the wide texts (the user's markup in
// the report, the trace and the tree) show their control characters instead
// of obeying them (see append_visible_utf8); a file or a pipe gets every byte
// as it stands. The narrow texts are the program's own and always pass.
console_writer& standard_console();

// Whether `error` is the reader of a pipe having gone away: a failure that,
// as usual for filters, ends the output without a message.
bool is_broken_pipe(const std::error_code& error);

}  // namespace tintweave
