#pragma once

#include <cstdint>

#include "text/wide_string.hpp"
#include "tree/char_format.hpp"

namespace tintweave {

// The operations the renderer sends to a Rich Edit control, and no others.
// Implemented by the real control (Windows shell) and by richtext::document.
// Positions follow the control: a CR LF pair is one character, every other
// UTF-16 unit (a lone CR or LF included) is one.
class rich_edit {
 public:
  // EM_SETCHARFORMAT with SCF_DEFAULT.
  virtual void set_default_format(const char_format& format) = 0;
  // WM_SETTEXT: replaces the whole content.
  virtual void set_text(wide_view text) = 0;
  // EM_EXSETSEL; cpMax -1 selects to the end.
  virtual void set_selection(char_range range) = 0;
  // EM_REPLACESEL without undo: the text replaces the selection.
  virtual void replace_selection(wide_view text) = 0;
  // EM_SETCHARFORMAT with SCF_SELECTION: only the properties in dwMask change.
  virtual void set_selection_format(const char_format& format) = 0;

  // How the renderer inserts each run: EM_EXSETSEL {at, at}, EM_REPLACESEL
  // of `text`, EM_EXSETSEL {at, -1} and EM_SETCHARFORMAT of `format` with
  // SCF_SELECTION, in that order, which is what this does unless a control
  // that comes to the same by a shorter way says otherwise. Returns the
  // position after the text: `at` plus its characters, a CR LF pair one.
  virtual std::int32_t insert_run(std::int32_t at, wide_view text, const char_format& format);

 protected:
  ~rich_edit() = default;
};

}  // namespace tintweave
