#include "richtext/text_writer.hpp"

#include "richtext/line_breaks.hpp"
#include "text/utf.hpp"

namespace tintweave::richtext {

std::string write_text(const document& doc, line_end ends) {
  const std::string_view end = ends == line_end::crlf ? "\r\n" : "\n";
  std::string out;
  out.reserve(doc.length());
  // Converted a line at a time, not a run at a time, so a surrogate pair
  // whose halves differ in format still comes out whole.
  detail::for_each_line(
      doc.text(), [&](wide_view line) { append_utf8(out, line); }, [&] { out += end; });
  return out;
}

}  // namespace tintweave::richtext
