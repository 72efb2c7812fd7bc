#include "api/report_writer.hpp"

#include "text/utf.hpp"

namespace tintweave::api {
namespace {

constexpr std::size_t piece_size = std::size_t{16} << 10;

}  // namespace

void report_writer::write_narrow(std::string_view text) {
  if (!write_) return;
  pending_.append(text);
  flush_if_full();
}

void report_writer::write_wide(wide_view text) {
  if (!write_) return;
  append_utf8(pending_, text);
  flush_if_full();
}

void report_writer::flush() {
  if (!write_ || pending_.empty()) return;
  write_(context_, pending_.data(), pending_.size());
  pending_.clear();
}

void report_writer::flush_if_full() {
  if (pending_.size() >= piece_size) flush();
}

}  // namespace tintweave::api
