#pragma once

#include "console/console_writer.hpp"

namespace tintweave::testing {

// Takes every line the report and trace write (so all of it is formatted)
// but keeps only counts.
class counting_console final : public console_writer {
 public:
  void write_narrow(std::string_view text) override { count(text.size(), text); }
  void write_wide(wide_view text) override {
    std::size_t breaks = 0;
    for (char16_t c : text) breaks += c == u'\n';
    bytes += text.size();
    lines += breaks;
  }
  std::size_t lines = 0;
  std::size_t bytes = 0;

 private:
  void count(std::size_t size, std::string_view text) {
    bytes += size;
    for (char c : text) lines += c == '\n';
  }
};

}  // namespace tintweave::testing
