#pragma once

#include "console/console_writer.hpp"

namespace tintweave::testing {

// Takes everything written (so all of it is formatted) but keeps only the
// number of code units and of line breaks.
class counting_console final : public console_writer {
 public:
  void write_narrow(std::string_view text) override { count(text); }
  void write_wide(wide_view text) override { count(text); }
  std::size_t lines = 0;
  std::size_t bytes = 0;  // UTF-8 bytes and UTF-16 units alike

 private:
  template <typename View>
  void count(View text) {
    bytes += text.size();
    for (const auto c : text) lines += c == '\n';
  }
};

}  // namespace tintweave::testing
