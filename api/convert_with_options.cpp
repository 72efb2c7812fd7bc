// tw_convert: the command line's conversion behind options and a result
// object: the same writers, run table and diagnostics, with every place in
// the markup also given in the caller's units.
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "api/callback_rich_edit.hpp"
#include "api/conversion.hpp"
#include "api/report_writer.hpp"
#include "convert/convert_markup.hpp"
#include "diagnose/diagnose_markup.hpp"
#include "diagnose/run_table.hpp"
#include "diagnose/source_location.hpp"
#include "richtext/ansi_writer.hpp"
#include "richtext/document.hpp"
#include "richtext/html_writer.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"
#include "text/utf.hpp"

namespace tintweave::api {
namespace {

constexpr const char* default_title = "Tintweave";
constexpr const char* default_input_name = "<markup>";

// The caller's options over the defaults: a shorter structure (an older
// header) leaves the rest zero; a longer one (a newer header) may only add
// zeros, since this library could not honour what they ask. A field added
// later must start at or past the sizeof of the structure before it, so that
// no older caller's tail padding is read as that field.
bool read_options(const tw_options* given, tw_options& out) {
  out = tw_options{};
  out.size = sizeof out;
  if (given == nullptr) return true;
  if (given->size < sizeof given->size) return false;
  std::memcpy(&out, given, std::min(given->size, sizeof out));
  out.size = sizeof out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(given);
  for (std::size_t i = sizeof out; i < given->size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return out.format >= TW_FORMAT_RTF && out.format <= TW_FORMAT_NONE && out.encoding >= TW_ENCODING_UTF8 &&
         out.encoding <= TW_ENCODING_UTF16 && out.line_end >= TW_LINE_END_NATIVE && out.line_end <= TW_LINE_END_CRLF;
}

// Passes every operation on to two targets; the second may be absent.
class tee_rich_edit final : public rich_edit {
 public:
  tee_rich_edit(rich_edit& first, rich_edit* second) : first_(first), second_(second) {}
  void set_default_format(const char_format& format) override {
    first_.set_default_format(format);
    if (second_) second_->set_default_format(format);
  }
  void set_text(wide_view text) override {
    first_.set_text(text);
    if (second_) second_->set_text(text);
  }
  void set_selection(char_range range) override {
    first_.set_selection(range);
    if (second_) second_->set_selection(range);
  }
  void replace_selection(wide_view text) override {
    first_.replace_selection(text);
    if (second_) second_->replace_selection(text);
  }
  void set_selection_format(const char_format& format) override {
    first_.set_selection_format(format);
    if (second_) second_->set_selection_format(format);
  }
  // Alone, the first takes a run its own way; with a second, each step goes
  // to both in turn, as it always did.
  std::int32_t insert_run(std::int32_t at, wide_view text, const char_format& format) override {
    return second_ ? rich_edit::insert_run(at, text, format) : first_.insert_run(at, text, format);
  }

 private:
  rich_edit& first_;
  rich_edit* second_;
};

struct diagnostic_entry : tw_diagnostic {
  std::string text;
  std::vector<const tw_diagnostic*> note_list;
};

struct result_object : tw_result {
  std::string bytes;
  std::deque<diagnostic_entry> entries;  // a deque: entries stay where they are as it grows
  std::vector<const tw_diagnostic*> top;

  result_object() : tw_result{} { size = sizeof(tw_result); }

  diagnostic_entry& add(tw_severity level, std::string message) {
    diagnostic_entry& d = entries.emplace_back();
    static_cast<tw_diagnostic&>(d) = tw_diagnostic{};
    d.size = sizeof(tw_diagnostic);
    d.severity = level;
    d.text = std::move(message);
    return d;
  }
  // Points the published fields at what the members hold, once they are complete.
  void publish() {
    output = bytes.c_str();
    output_size = bytes.size();
    for (diagnostic_entry& d : entries) {
      d.message = d.text.c_str();
      d.notes = d.note_list.data();
      d.note_count = d.note_list.size();
    }
    diagnostics = top.data();
    diagnostic_count = top.size();
  }
};

// The markup as the core reads it, and what was dropped before it.
struct input_text {
  wide_string markup;
  std::string_view utf8;          // the caller's bytes that `markup` decodes, after a mark; none from UTF-16
  std::size_t skipped_units = 0;  // a byte order mark, when dropped
  std::size_t skipped_bytes = 0;
};

// Code points and UTF-8 bytes of the first `units` UTF-16 units of `text`,
// for offsets given in increasing order: a pair is one code point of 4
// bytes, a lone surrogate one of 3 (U+FFFD). `Unit` is char16_t, or the
// caller's uint16_t read where it lies.
template <class Unit>
class place_cursor {
 public:
  explicit place_cursor(std::span<const Unit> text) : text_(text) {}
  void advance_to(std::size_t units) {
    while (at_ < units && at_ < text_.size()) {
      const auto c = static_cast<char16_t>(text_[at_]);
      ++code_points_;
      if (diagnose::is_high_surrogate(c) && at_ + 1 < text_.size() && diagnose::is_low_surrogate(text_[at_ + 1])) {
        // An offset inside a pair counts the whole pair.
        bytes_ += 4;
        at_ += 2;
        continue;
      }
      bytes_ += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
      ++at_;
    }
  }
  std::size_t bytes() const { return bytes_; }
  std::size_t code_points() const { return code_points_; }

 private:
  std::span<const Unit> text_;
  std::size_t at_ = 0;
  std::size_t bytes_ = 0;
  std::size_t code_points_ = 0;
};

// Fills the UTF-8 offsets of `places` (UTF-16 offsets and locations set,
// relative to the markup read), then shifts both past what was skipped.
void complete_positions(const input_text& in, std::vector<tw_position*>& places) {
  std::stable_sort(places.begin(), places.end(),
                   [](const tw_position* a, const tw_position* b) { return a->utf16_offset < b->utf16_offset; });
  place_cursor<char16_t> cursor(in.markup);
  for (tw_position* p : places) {
    cursor.advance_to(p->utf16_offset);
    p->utf8_offset = cursor.bytes() + in.skipped_bytes;
    p->utf16_offset += in.skipped_units;
  }
}

// A place before complete_positions: the UTF-16 offset and the location.
tw_position position_of(std::size_t offset, const diagnose::source_location& at) {
  return tw_position{0, offset, at.line, at.column};
}

std::string write_output(const tw_options& o, const richtext::document& doc, const diagnose::run_table& table) {
  const std::string title = o.title ? o.title : default_title;
  switch (o.format) {
    case TW_FORMAT_RTF:
      return richtext::write_rtf(doc, {.title = title});
    case TW_FORMAT_HTML:
    case TW_FORMAT_HTML_FRAGMENT:
      return richtext::write_html(doc, {.title = title, .fragment = o.format == TW_FORMAT_HTML_FRAGMENT});
    case TW_FORMAT_TEXT:
      return richtext::write_text(doc, o.line_end == TW_LINE_END_NATIVE ? richtext::native_line_end
                                       : o.line_end == TW_LINE_END_CRLF ? richtext::line_end::crlf
                                                                        : richtext::line_end::lf);
    case TW_FORMAT_ANSI:
      return richtext::write_ansi(doc);
    case TW_FORMAT_JSON:
      return diagnose::write_run_table(table);
    case TW_FORMAT_NONE:
      break;
  }
  return {};
}

// A result for markup that is not valid UTF-8: one error at the first bad byte.
void report_encoding_error(const input_text& in, std::string_view bytes, const decode_error& error,
                           result_object& out) {
  wide_string before;
  (void)decode_utf8(bytes.substr(0, error.byte_offset), before);
  diagnostic_entry& d = out.add(TW_SEVERITY_ERROR, error.reason);
  d.position = position_of(before.size(), diagnose::locate(before, before.size()));
  d.position.utf8_offset = error.byte_offset + in.skipped_bytes;
  d.position.utf16_offset += in.skipped_units;
  out.top.push_back(&d);
  out.stop = d.position;
  out.length = -1;
}

// The command line's conversion of `in` with `o`, into `out`.
void convert_into(const tw_options& o, const input_text& in, result_object& out) {
  const wide_view markup = in.markup;
  report_writer report(o.report, o.report_context);
  richtext::document doc;
  doc.reserve(markup.size());
  const bool json = o.format == TW_FORMAT_JSON;
  diagnose::run_recorder recorder(doc);
  std::optional<callback_rich_edit<tw_target>> caller;
  if (o.target) caller.emplace(*o.target);
  tee_rich_edit target(json ? static_cast<rich_edit&>(recorder) : doc, caller ? &*caller : nullptr);
  // The report's input line from the caller's bytes, as the command line
  // writes it from the file's.
  const bool input_line_written = write_input_line(report, in.utf8);
  const HHtmlParser::parse_info info =
      convert_markup(markup, target, report, {.input_line_written = input_line_written});

  diagnose::diagnosis found;
  if (!info.full || o.lint || json) {
    found = diagnose::diagnose_markup(markup, info, {.lint = o.lint != 0, .text_sources = json});
  }
  const diagnose::run_table table{o.input_name ? o.input_name : default_input_name,
                                  markup,
                                  info,
                                  &doc,
                                  &recorder.runs(),
                                  &found.text_sources,
                                  &found.diagnostics};
  out.bytes = write_output(o, doc, table);

  out.hit = info.hit ? 1 : 0;
  out.full = info.full ? 1 : 0;
  out.length = info.length;
  const std::size_t stop = std::min(info.stop, markup.size());
  out.stop = position_of(stop, diagnose::locate(markup, stop));
  std::vector<tw_position*> places{&out.stop};

  const std::vector<diagnose::source_location> where = diagnose::locate_all(markup, found.diagnostics);
  diagnostic_entry* owner = nullptr;
  for (std::size_t i = 0; i < found.diagnostics.size(); ++i) {
    const diagnose::diagnostic& d = found.diagnostics[i];
    diagnostic_entry& entry =
        out.add(d.level == diagnose::severity::warning ? TW_SEVERITY_WARNING : TW_SEVERITY_NOTE, d.message);
    entry.position = position_of(d.offset, where[i]);
    places.push_back(&entry.position);
    // Lint notes stand alone; the warning's notes hang from it.
    if (d.level == diagnose::severity::note && owner != nullptr && found.of_warning[i]) {
      owner->note_list.push_back(&entry);
    } else {
      out.top.push_back(&entry);
      if (d.level == diagnose::severity::warning) owner = &entry;
    }
  }
  complete_positions(in, places);
}

constexpr char utf8_bom[] = "\xEF\xBB\xBF";

// Reads the caller's markup; on invalid UTF-8 fills `out` with the error.
tw_status read_markup(const tw_options& o, const void* markup, std::size_t size, input_text& in, result_object& out) {
  if (o.encoding == TW_ENCODING_UTF16) {
    const auto* units = static_cast<const std::uint16_t*>(markup);
    if (!o.keep_bom && size > 0 && units[0] == 0xFEFF) {
      in.skipped_units = 1;
      in.skipped_bytes = 3;
    }
    in.markup = to_wide(units + in.skipped_units, size - in.skipped_units);
    return TW_OK;
  }
  std::string_view bytes(static_cast<const char*>(markup), size);
  if (!o.keep_bom && bytes.substr(0, 3) == utf8_bom) {
    bytes.remove_prefix(3);
    in.skipped_units = 1;
    in.skipped_bytes = 3;
  }
  if (auto error = decode_utf8(bytes, in.markup)) {
    report_encoding_error(in, bytes, *error, out);
    return TW_ERROR_ENCODING;
  }
  in.utf8 = bytes;  // valid, so exactly the markup's UTF-8
  return TW_OK;
}

// Code points and UTF-8 bytes at each of `count` UTF-16 offsets into `text`.
template <class Unit>
void place_all(std::span<const Unit> text, const std::size_t* utf16_offsets, std::size_t count,
               std::size_t* code_points, std::size_t* utf8_offsets) {
  // One walk in increasing order; callers' offsets mostly come so already.
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  if (!std::is_sorted(utf16_offsets, utf16_offsets + count)) {
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return utf16_offsets[a] < utf16_offsets[b]; });
  }
  place_cursor<Unit> cursor(text);
  for (const std::size_t i : order) {
    cursor.advance_to(utf16_offsets[i]);
    if (code_points) code_points[i] = cursor.code_points();
    if (utf8_offsets) utf8_offsets[i] = cursor.bytes();
  }
}

}  // namespace
}  // namespace tintweave::api

using namespace tintweave::api;

extern "C" {

tw_status tw_convert(const void* markup, size_t size, const tw_options* options, tw_result** result) {
  if (result == nullptr) return TW_ERROR_ARGUMENT;
  *result = nullptr;
  tw_options o;
  if (!read_options(options, o) || (markup == nullptr && size != 0)) return TW_ERROR_ARGUMENT;
  if (o.target && (o.target->size < sizeof(tw_target) || !is_complete(*o.target))) return TW_ERROR_ARGUMENT;
  static const char nothing = 0;
  if (markup == nullptr) markup = &nothing;
  return guarded([&] {
    auto out = std::make_unique<result_object>();
    input_text in;
    const tw_status status = read_markup(o, markup, size, in, *out);
    if (status == TW_OK) convert_into(o, in, *out);
    out->publish();
    *result = out.release();
    return status;
  });
}

void tw_result_free(tw_result* result) { delete static_cast<result_object*>(result); }

}  // extern "C"

extern "C" tw_status tw_code_points(const void* markup, size_t size, tw_encoding encoding, const size_t* utf16_offsets,
                                    size_t count, size_t* code_points, size_t* utf8_offsets) {
  if ((markup == nullptr && size != 0) || (utf16_offsets == nullptr && count != 0)) return TW_ERROR_ARGUMENT;
  if (encoding != TW_ENCODING_UTF8 && encoding != TW_ENCODING_UTF16) return TW_ERROR_ARGUMENT;
  return guarded([&] {
    if (encoding == TW_ENCODING_UTF16) {
      place_all(std::span(static_cast<const std::uint16_t*>(markup), size), utf16_offsets, count, code_points,
                utf8_offsets);
      return TW_OK;
    }
    tintweave::wide_string text;
    if (tintweave::decode_utf8(std::string_view(static_cast<const char*>(markup), size), text))
      return TW_ERROR_ENCODING;
    place_all(std::span<const char16_t>(text), utf16_offsets, count, code_points, utf8_offsets);
    return TW_OK;
  });
}
