/*
 * Gathers narrow and wide text as UTF-8 in one buffer and hands it to the callback at a size
 * threshold or on flush.
 */
#include "api/report_writer.hpp"

#include "api/conversion.hpp"
#include "text/utf.hpp"

namespace tintweave::api {
namespace {

constexpr std::size_t piece_size = std::size_t{16} << 10;

}  // namespace

void report_writer::write_narrow(std::string_view text) {
  if (!enabled()) return;
  pending_.append(text);
  flush_if_full();
}

void report_writer::write_wide(wide_view text) {
  if (!enabled()) return;
  append_utf8(pending_, text);
  flush_if_full();
}

void report_writer::flush() {
  if (!enabled() || pending_.empty()) return;
  if (write_) {
    write_(context_, pending_.data(), pending_.size());
  } else if (report_(context_, pending_.data(), pending_.size()) != 0) {
    stopped_ = true;
    pending_.clear();
    throw stopped_by_caller();
  }
  pending_.clear();
}

// Tested after the append, so text is not split at the threshold: 16,000 pending bytes plus 1,000
// go out as one piece of 17,000.
void report_writer::flush_if_full() {
  if (pending_.size() >= piece_size) flush();
}

}  // namespace tintweave::api
