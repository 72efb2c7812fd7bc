#pragma once

#include <new>
#include <string_view>

#include "render/rich_edit.hpp"
#include "text/wide_string.hpp"
#include "tintweave/tintweave.h"

namespace tintweave::api {

// The core's conversion behind the C interface: prints the report and trace
// through `report` (none when null), renders into `target`, and fills
// `outcome` when it is not null. Conversions share no state: any number may
// run at once, on any threads. `markup_utf8`, when the caller gave UTF-8, is
// those bytes (exactly the markup's UTF-8): the report's input line is
// written from them.
void run_conversion(wide_view markup, rich_edit& target, tw_write_fn report, void* report_context, tw_outcome* outcome,
                    std::string_view markup_utf8 = {});

// Thrown by a callback wrapper when the caller's callback returns non-zero:
// the conversion unwinds and returns TW_STOPPED.
struct stopped_by_caller {};

// UTF-16 units from the C interface as the core's string.
wide_string to_wide(const std::uint16_t* units, std::size_t length);

// A tw_outcome before any conversion: nothing matched, no error offset.
void reset(tw_outcome* outcome);

// Runs `work` (which returns a tw_status) so that no exception leaves the
// library: every failure becomes a status.
template <class Work>
tw_status guarded(Work&& work) noexcept {
  try {
    return work();
  } catch (const stopped_by_caller&) {
    return TW_STOPPED;
  } catch (const std::bad_alloc&) {
    return TW_ERROR_MEMORY;
  } catch (...) {
    return TW_ERROR_FAILED;
  }
}

}  // namespace tintweave::api
