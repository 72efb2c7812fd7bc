#pragma once

#include "app/win32/window.hpp"
#include "render/rich_edit.hpp"
#include "richtext/document.hpp"

namespace win {

// The renderer's five operations sent to a real Rich Edit 2.0 control.
// Non-owning, like every window wrapper here; bound by DDX_Control.
class CRichEditCtrl final : public CWnd, public tintweave::rich_edit {
 public:
  void set_default_format(const tintweave::char_format& format) override;
  void set_text(tintweave::wide_view text) override;
  void set_selection(tintweave::char_range range) override;
  void replace_selection(tintweave::wide_view text) override;
  void set_selection_format(const tintweave::char_format& format) override;

  // The selected text with its formats as the control holds them now (the
  // user may have edited the box since it was rendered). The selection and
  // the scroll position are left as they were.
  tintweave::richtext::document GetSelectedDocument();

  // Replaces the whole content with `doc` in one stream: the same text and
  // formats as the renderer's operations leave, in a fraction of the time
  // for long documents.
  void Load(const tintweave::richtext::document& doc);
};

}  // namespace win
