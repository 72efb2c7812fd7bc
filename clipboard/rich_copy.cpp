/*
 * Renders one document into the forms a clipboard offers, and wraps an HTML fragment in the header
 * and page that Windows expects. The wrapper takes any fragment, so it does not depend on the
 * document writers.
 */
#include "clipboard/rich_copy.hpp"

#include <cstdio>

#include "richtext/html_writer.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"

namespace tintweave::clipboard {

rich_copy make_rich_copy(const richtext::document& doc) {
  richtext::rtf_options options;
  options.end_par = false;
  return {richtext::write_rtf(doc, options), html_fragment(doc), richtext::write_text(doc)};
}

std::string html_fragment(const richtext::document& doc, std::size_t length) {
  return richtext::write_html(doc, {.fragment = true, .length = length});
}

std::string windows_html_format(std::string_view fragment) {
  // Every offset has a fixed width, so the header's length is known before
  // the numbers are.
  constexpr const char* header_form =
      "Version:0.9\r\n"
      "StartHTML:%010zu\r\n"
      "EndHTML:%010zu\r\n"
      "StartFragment:%010zu\r\n"
      "EndFragment:%010zu\r\n";
  constexpr std::string_view before =
      "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n</head>\r\n<body>\r\n"
      "<!--StartFragment-->";
  constexpr std::string_view after = "<!--EndFragment-->\r\n</body>\r\n</html>\r\n";
  char header[160];
  // A first pass with zeros only measures the header: with ten digits to each offset it comes to
  // 105 bytes, and the second pass fills in the numbers at the same length.
  const int header_size =
      std::snprintf(header, sizeof header, header_form, std::size_t{0}, std::size_t{0}, std::size_t{0}, std::size_t{0});
  const std::size_t start_html = static_cast<std::size_t>(header_size);
  const std::size_t start_fragment = start_html + before.size();
  const std::size_t end_fragment = start_fragment + fragment.size();
  // For a fragment of 5 bytes: the header ends at 105, the fragment runs from 199 to 204, and the
  // page ends at 242.
  const std::size_t end_html = end_fragment + after.size();
  std::snprintf(header, sizeof header, header_form, start_html, end_html, start_fragment, end_fragment);

  // Taken by length, so the NUL that snprintf adds stays out of the counted bytes.
  std::string out(header, start_html);
  out.reserve(end_html);
  out += before;
  out += fragment;
  out += after;
  return out;
}

}  // namespace tintweave::clipboard
