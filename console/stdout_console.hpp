#pragma once

#include <string>

#include "console/console_writer.hpp"

namespace tintweave::detail {

// Buffers UTF-8 and hands full buffers to a platform sink; shared by the
// POSIX and Windows halves of standard_console().
class buffered_console : public console_writer {
 public:
  ~buffered_console() override = default;
  void write_narrow(std::string_view text) override;
  void write_wide(wide_view text) override;
  void flush() override;

 protected:
  // Writes all of `bytes` (UTF-8) to the device.
  virtual void emit(std::string_view bytes) = 0;

 private:
  void flush_if_full();
  std::string buffer_;
};

}  // namespace tintweave::detail
