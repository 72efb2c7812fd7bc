#pragma once

#include <windows.h>

#include <memory>

#include "app/resource.h"
#include "app/win32/dialog.hpp"
#include "app/win32/rich_edit_ctrl.hpp"
#include "console/console_writer.hpp"

// The main dialog (template 102): markup in the upper box, OK converts it
// into the Rich Edit box below and the dialog stays open; Cancel ends it.
class CTintweaveDlg : public win::CDialog {
 public:
  enum { IDD = IDD_TINTWEAVE_DIALOG };

  explicit CTintweaveDlg(win::CWnd* parent = nullptr);
  ~CTintweaveDlg() override;

 protected:
  void DoDataExchange(win::CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  // OK: converts the input box's markup; never ends the dialog. A long
  // markup converts on a thread of its own, OK disabled meanwhile, and the
  // box is filled when it is done (OnConverted); Cancel, Escape and the
  // close box still answer, and stop it within a second.
  void OnConvert();
  void OnConverted();
  void OnCancel() override;
  // Ctrl+C, Ctrl+Insert or the context menu's Copy in the output box: the
  // selection goes on the clipboard as RTF, HTML and Unicode text.
  void OnEditCopy();
  void OnEditSelectAll();

  const win::message_map& GetMessageMap() const override { return ThisMessageMap(); }
  static const win::message_map& ThisMessageMap();

  // Keys and the context menu of both boxes, ahead of the controls' own.
  static LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR dialog);
  void ShowOutputMenu(LPARAM point);

  // Where the report, the trace and the warning go: standard output, or a
  // test's own writer.
  tintweave::console_writer* m_report;
  struct conversion;
  std::unique_ptr<conversion> m_conversion;  // the long conversion under way, if any
  win::CRichEditCtrl m_output;
  HICON m_icon;  // shared resource icon: not destroyed
};
