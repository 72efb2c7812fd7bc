/*
 * Stands in for the rich edit control in tests. Each overridden call turns its arguments into text
 * and appends one entry to a shared list, so a test can compare the whole run of operations, order
 * included, with plain strings.
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "render/rich_edit.hpp"
#include "text/utf.hpp"

namespace tintweave::testing {

// Logs every operation the renderer sends, one readable line each.
class recording_rich_edit final : public rich_edit {
 public:
  void set_default_format(const char_format& f) override { calls.push_back("default " + describe(f)); }
  void set_text(wide_view text) override { calls.push_back("set_text '" + to_utf8(text) + "'"); }
  void set_selection(char_range r) override {
    calls.push_back("select " + std::to_string(r.cpMin) + "," + std::to_string(r.cpMax));
  }
  void replace_selection(wide_view text) override { calls.push_back("replace '" + to_utf8(text) + "'"); }
  void set_selection_format(const char_format& f) override { calls.push_back("format " + describe(f)); }

  // "size 116 mask C800000F effects 1 color 0000FF height 280 charset 1"
  static std::string describe(const char_format& f) {
    char line[128];
    // The widest output is 99 characters, even with every number at 32 bits, so 128 bytes hold it
    // with its terminator.
    std::snprintf(line, sizeof line, "size %u mask %08X effects %X color %06X height %d charset %u", f.cbSize, f.dwMask,
                  f.dwEffects, f.crTextColor, f.yHeight, f.bCharSet);
    return line;
  }

  std::vector<std::string> calls;
};

}  // namespace tintweave::testing
