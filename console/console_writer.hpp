#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
console_writer& standard_console();

}  // namespace tintweave
