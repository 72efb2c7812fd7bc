#pragma once

#include "app/win32/win_app.hpp"

// The application: starts the controls and runs the main dialog modally;
// the program ends when the dialog does.
class CTintweaveApp : public win::CWinApp {
 public:
  BOOL InitInstance() override;
};
