#include "richtext/text_writer.hpp"

#include "richtext/line_breaks.hpp"
#include "richtext/scripts.hpp"
#include "text/utf.hpp"

namespace tintweave::richtext {

std::string write_text(const document& doc, line_end ends) {
  const std::string_view end = ends == line_end::crlf ? "\r\n" : "\n";
  std::string out;
  out.reserve(doc.length());
  // Converted a line at a time, not a run at a time, so a surrogate pair
  // whose halves differ in format still comes out whole.
  detail::for_each_line(
      doc.text(),
      [&](wide_view line) {
        std::size_t done = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
          if (line[i] >= 0x20 && line[i] < 0x7F) continue;  // most text: one test
          const detail::written_character w = detail::written_at(line, i);
          if (w.stand_in == 0) {
            i += w.units - 1;
            continue;
          }
          append_utf8(out, line.substr(done, i - done));
          append_utf8(out, wide_view(&w.stand_in, 1));
          done = i + w.units;
          i = done - 1;
        }
        append_utf8(out, line.substr(done));
      },
      [&] { out += end; });
  return out;
}

}  // namespace tintweave::richtext
