// The exported C functions. Each checks its arguments, then runs guarded, so
// that no exception crosses into the caller.
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/callback_rich_edit.hpp"
#include "api/conversion.hpp"
#include "richtext/ansi_writer.hpp"
#include "richtext/document.hpp"
#include "richtext/html_writer.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"
#include "text/utf.hpp"

namespace tintweave::api {
namespace {

// Admits just the formats write_as has a case for; TW_FORMAT_HTML_FRAGMENT, TW_FORMAT_JSON and
// TW_FORMAT_NONE fail here, so a case added there must be added here too.
bool is_format(tw_format format) {
  return format == TW_FORMAT_RTF || format == TW_FORMAT_HTML || format == TW_FORMAT_TEXT || format == TW_FORMAT_ANSI;
}

std::string write_as(tw_format format, const richtext::document& doc) {
  switch (format) {
    case TW_FORMAT_RTF:
      return richtext::write_rtf(doc);
    case TW_FORMAT_HTML:
      return richtext::write_html(doc);
    case TW_FORMAT_TEXT:
      return richtext::write_text(doc);
    case TW_FORMAT_ANSI:
      return richtext::write_ansi(doc);
    default:  // the formats of tw_convert alone, refused before
      break;
  }
  return {};
}

// Decodes UTF-8 markup; on an invalid byte, its offset goes to `outcome`.
tw_status decode_markup(const char* markup, std::size_t size, wide_string& out, tw_outcome* outcome) {
  // Null with size 0 is valid empty markup; null with any other size is refused before a view is
  // built over it.
  if (markup == nullptr && size != 0) return TW_ERROR_ARGUMENT;
  if (auto error = decode_utf8(std::string_view(markup == nullptr ? "" : markup, size), out)) {
    if (outcome) outcome->error_offset = error->byte_offset;
    return TW_ERROR_ENCODING;
  }
  return TW_OK;
}

// Renders into an in-memory document, then serialises it. *output and *output_size are set last,
// so a failure or an exception leaves them as check_convert_arguments cleared them.
tw_status convert(wide_view markup, tw_format format, tw_write_fn report, void* report_context, char** output,
                  std::size_t* output_size, tw_outcome* outcome, std::string_view markup_utf8 = {}) {
  richtext::document doc;
  run_conversion(markup, doc, report, report_context, outcome, markup_utf8);
  const std::string bytes = write_as(format, doc);
  // malloc, not new: tw_free is the one way back, and C callers may use
  // sanitizers that pair each allocation with its release.
  auto* buffer = static_cast<char*>(std::malloc(bytes.size() + 1));
  // malloc signals failure by null, not by std::bad_alloc, so guarded would not turn it into a
  // status.
  if (buffer == nullptr) return TW_ERROR_MEMORY;
  // The extra byte copies the terminating zero, which *output_size leaves out: 5 bytes of output
  // take a 6-byte buffer and report 5.
  std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
  *output = buffer;
  *output_size = bytes.size();
  return TW_OK;
}

// Clears both outputs before judging the format, so once the two pointers are valid, a later error
// leaves the caller with null and 0.
tw_status check_convert_arguments(tw_format format, char** output, std::size_t* output_size) {
  if (output == nullptr || output_size == nullptr) return TW_ERROR_ARGUMENT;
  *output = nullptr;
  *output_size = 0;
  return is_format(format) ? TW_OK : TW_ERROR_ARGUMENT;
}

// Unlike convert, this gathers no output: operations reach the caller's callbacks while the
// conversion runs, so an error midway does not undo those already made. The sink keeps a reference
// to target, which must stay valid until the return.
tw_status render(wide_view markup, const tw_rich_edit& target, tw_write_fn report, void* report_context,
                 tw_outcome* outcome, std::string_view markup_utf8 = {}) {
  callback_rich_edit<tw_rich_edit> sink(target);
  run_conversion(markup, sink, report, report_context, outcome, markup_utf8);
  return TW_OK;
}

}  // namespace
}  // namespace tintweave::api

using namespace tintweave::api;

extern "C" {

tw_status tw_convert_utf8(const char* markup, size_t size, tw_format format, tw_write_fn report, void* report_context,
                          char** output, size_t* output_size, tw_outcome* outcome) {
  reset(outcome);
  // The test relies on TW_OK being zero: any other status is returned at once.
  if (const tw_status bad = check_convert_arguments(format, output, output_size)) return bad;
  return guarded([&] {
    tintweave::wide_string text;
    if (const tw_status bad = decode_markup(markup, size, text, outcome)) return bad;
    // Decoding has succeeded, so the original bytes meet run_conversion's demand for exactly the
    // markup's UTF-8.
    return convert(text, format, report, report_context, output, output_size, outcome, {markup, size});
  });
}

tw_status tw_convert_utf16(const uint16_t* markup, size_t length, tw_format format, tw_write_fn report,
                           void* report_context, char** output, size_t* output_size, tw_outcome* outcome) {
  reset(outcome);
  if (const tw_status bad = check_convert_arguments(format, output, output_size)) return bad;
  if (markup == nullptr && length != 0) return TW_ERROR_ARGUMENT;
  // to_wide allocates, so it runs inside guarded, where std::bad_alloc becomes TW_ERROR_MEMORY;
  // its temporary string lives until convert returns.
  return guarded(
      [&] { return convert(to_wide(markup, length), format, report, report_context, output, output_size, outcome); });
}

void tw_free(void* buffer) { std::free(buffer); }

tw_status tw_render_utf8(const char* markup, size_t size, const tw_rich_edit* target, tw_write_fn report,
                         void* report_context, tw_outcome* outcome) {
  reset(outcome);
  // The null test must come first, as is_complete reads the structure; a missing callback is
  // refused before any is called.
  if (target == nullptr || !is_complete(*target)) return TW_ERROR_ARGUMENT;
  return guarded([&] {
    tintweave::wide_string text;
    if (const tw_status bad = decode_markup(markup, size, text, outcome)) return bad;
    return render(text, *target, report, report_context, outcome, {markup, size});
  });
}

tw_status tw_render_utf16(const uint16_t* markup, size_t length, const tw_rich_edit* target, tw_write_fn report,
                          void* report_context, tw_outcome* outcome) {
  reset(outcome);
  if (target == nullptr || !is_complete(*target) || (markup == nullptr && length != 0)) return TW_ERROR_ARGUMENT;
  return guarded([&] { return render(to_wide(markup, length), *target, report, report_context, outcome); });
}

const char* tw_version(void) { return TINTWEAVE_VERSION_STRING; }

const char* tw_status_message(tw_status status) {
  switch (status) {
    case TW_OK:
      return "success";
    case TW_ERROR_ARGUMENT:
      return "invalid argument";
    case TW_ERROR_ENCODING:
      return "invalid UTF-8";
    case TW_ERROR_MEMORY:
      return "out of memory";
    case TW_ERROR_FAILED:
      return "the system refused a resource";
    case TW_STOPPED:
      return "stopped by a callback";
  }
  // Reached by values not listed above, which a C caller can pass. With no default in the switch,
  // a compiler can warn of an enumerator that has no message.
  return "unknown status";
}

}  // extern "C"
