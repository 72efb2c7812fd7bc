#pragma once

#include "app/resource.h"
#include "app/win32/dialog.hpp"

// The about box (template 100), shown from the main dialog's system menu.
class CAboutDlg : public win::CDialog {
 public:
  enum { IDD = IDD_ABOUTBOX };

  CAboutDlg() : CDialog(IDD) {}

 protected:
  // Nothing to exchange: the box has only static texts and OK.
  void DoDataExchange(win::CDataExchange* pDX) override { CDialog::DoDataExchange(pDX); }
};
