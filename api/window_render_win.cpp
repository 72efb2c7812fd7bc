// tw_render_window: the dialog's OK as one call, through the shell's own
// wrapper of the Rich Edit control.
#include "api/conversion.hpp"
#include "app/win32/rich_edit_ctrl.hpp"

extern "C" tw_status tw_render_window(const uint16_t* markup, size_t length, void* window, tw_write_fn report,
                                      void* report_context, tw_outcome* outcome) {
  using namespace tintweave::api;
  reset(outcome);
  if (window == nullptr || (markup == nullptr && length != 0)) return TW_ERROR_ARGUMENT;
  return guarded([&] {
    win::CRichEditCtrl control;
    control.Attach(static_cast<HWND>(window));
    run_conversion(to_wide(markup, length), control, report, report_context, outcome);
    return TW_OK;
  });
}
