#include "richtext/text_writer.hpp"

#include "richtext/scripts.hpp"
#include "text/utf.hpp"

namespace tintweave::richtext {

std::string write_text(const document& doc, line_end ends) {
  const std::string_view end = ends == line_end::crlf ? "\r\n" : "\n";
  std::string out;
  out.reserve(doc.length());
  // A run at a time, as every writer converts: a surrogate half at a run's
  // edge is lone there, whatever the neighbouring run holds, so no writer
  // joins text of two formats into one character.
  doc.for_each_run([&](const format_run& r) {
    const wide_view run = doc.text().substr(r.start, r.length);
    std::size_t done = 0;
    for (std::size_t i = 0; i < run.size(); ++i) {
      if (run[i] >= 0x20 && run[i] < 0x7F) continue;  // most text: one test
      if (run[i] == u'\r') {
        append_utf8(out, run.substr(done, i - done));
        out += end;
        done = i + 1;
        continue;
      }
      const detail::written_character w = detail::written_at(run, i);
      if (w.stand_in == 0) {
        i += w.units - 1;
        continue;
      }
      append_utf8(out, run.substr(done, i - done));
      append_utf8(out, wide_view(&w.stand_in, 1));
      done = i + w.units;
      i = done - 1;
    }
    append_utf8(out, run.substr(done));
  });
  return out;
}

}  // namespace tintweave::richtext
