#pragma once

#include <windows.h>

#include <richedit.h>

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

// While it lives, the box is neither drawn nor announces its changes; then
// it is drawn whole once. For filling or reading it in many steps.
class quiet_box {
 public:
  explicit quiet_box(CWnd& box) : box_(box), events_(box.SendMessage(EM_SETEVENTMASK, 0, 0)) {
    box_.SendMessage(WM_SETREDRAW, FALSE);
  }
  ~quiet_box() {
    box_.SendMessage(WM_SETREDRAW, TRUE);
    box_.SendMessage(EM_SETEVENTMASK, 0, events_);
    ::InvalidateRect(box_.m_hWnd, nullptr, TRUE);
  }
  quiet_box(const quiet_box&) = delete;
  quiet_box& operator=(const quiet_box&) = delete;

 private:
  CWnd& box_;
  LRESULT events_;
};

}  // namespace win
