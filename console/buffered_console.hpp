#pragma once

#include <memory>
#include <string>

#include "console/console_writer.hpp"

namespace tintweave::detail {

// Buffers UTF-8 and hands full buffers to a platform sink; shared by the
// POSIX and Windows halves of standard_console().
class buffered_console : public console_writer {
 public:
  buffered_console();
  ~buffered_console() override = default;
  void write_narrow(std::string_view text) override;
  void write_wide(wide_view text) override;
  void flush() override;
  std::error_code write_error() const override { return error_; }
  bool wide_is_utf8() const override { return !show_controls_; }

 protected:
  // Wide texts shown with their control characters visible (a terminal).
  void show_controls(bool on) { show_controls_ = on; }
  // Writes all of `bytes` (UTF-8) to the device, or says why it could not.
  virtual std::error_code emit(std::string_view bytes) = 0;

 private:
  // Room left in the buffer.
  std::size_t room() const;

  // Allocated once, not zeroed; the report and the trace are written into it
  // in place, and it goes to the device whole when it has too little room.
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::string visible_;  // a piece of wide text made visible for a terminal
  std::error_code error_;
  bool show_controls_ = false;
};

// Keeps what the standard console would write, shown as it would show it
// (`show_controls`: a terminal's way), in `text`: output held back until
// its turn to be printed.
class gathering_console final : public buffered_console {
 public:
  explicit gathering_console(bool show_controls) { this->show_controls(show_controls); }
  ~gathering_console() override = default;

  std::string text;

 protected:
  std::error_code emit(std::string_view bytes) override {
    text.append(bytes);
    return {};
  }
};

}  // namespace tintweave::detail
