#pragma once

#include <string>

#include "console/console_writer.hpp"
#include "tintweave/tintweave.h"

namespace tintweave::api {

// The report and trace as UTF-8, handed to the caller's callback in pieces of
// some kilobytes rather than once per call the core makes; dropped, with
// formatting skipped, when there is no callback. A tw_report_fn's non-zero
// status stops the conversion (stopped_by_caller), and the callback is never
// called again: what the unwinding still writes (the rest of a batch of
// report lines, a line buffer's last flush) is dropped.
class report_writer final : public console_writer {
 public:
  report_writer(tw_write_fn write, void* context) : write_(write), context_(context) {}
  report_writer(tw_report_fn report, void* context) : report_(report), context_(context) {}
  report_writer(const report_writer&) = delete;
  report_writer& operator=(const report_writer&) = delete;

  void write_narrow(std::string_view text) override;
  void write_wide(wide_view text) override;
  void flush() override;
  bool enabled() const override { return (write_ != nullptr || report_ != nullptr) && !stopped_; }
  bool wide_is_utf8() const override { return true; }

 private:
  void flush_if_full();

  tw_write_fn write_ = nullptr;
  tw_report_fn report_ = nullptr;
  void* context_;
  std::string pending_;
  bool stopped_ = false;
};

}  // namespace tintweave::api
