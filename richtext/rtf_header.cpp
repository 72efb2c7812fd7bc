#include "richtext/rtf_header.hpp"

#include <algorithm>

#include "richtext/scripts.hpp"
#include "text/utf.hpp"

namespace tintweave::richtext::detail {
namespace {

wide_string font_key(wide_view face, std::uint8_t charset) {
  wide_string key(face);
  key.push_back(static_cast<char16_t>(charset));
  return key;
}

// Text without a face of its own: Latin in a face every system has or
// substitutes, Japanese in the face the dialog's boxes show.
const wide_string latin_font = font_key(u"Arial", ansi_charset);
const wide_string japanese_font = font_key(u"MS UI Gothic", shift_jis_charset);

}  // namespace

long font_table::number(const char_format& f, bool japanese) {
  const wide_view face = face_name(f);
  if (face.empty()) return japanese ? 1 : 0;
  return first_named_ + static_cast<long>(named_.number(font_key(face, f.bCharSet)));
}

std::vector<wide_string> font_table::keys() const {
  std::vector<wide_string> all{latin_font};
  if (first_named_ == 2) all.push_back(japanese_font);
  all.insert(all.end(), named_.values().begin(), named_.values().end());
  return all;
}

rtf_tables::rtf_tables(const document& doc)
    : runs(doc.runs()),
      has_japanese(std::any_of(doc.text().begin(), doc.text().end(), is_japanese)),
      fonts(has_japanese),
      styles(doc.format_count()) {
  for (const format_run& r : runs) {
    // A style made has a size, at least 1; one not yet made, none.
    if (styles[r.format_index].size != 0) continue;
    const char_format& f = r.format;
    const long latin = fonts.number(f, false);
    const long color = has_color(f) ? static_cast<long>(colors.number(f.crTextColor)) + 1 : 0;
    // RTF sizes are in half-points, a format's height in twips (1/20 point).
    const long size = std::max<long>(1, (f.yHeight + 5) / 10);
    styles[r.format_index] = {{latin, fonts.number(f, true)}, color, size, f.dwEffects};
  }
}

std::vector<wide_string> write_rtf_header(const rtf_options& options, const rtf_tables& tables, rtf_output& rtf) {
  rtf.raw("{\\rtf1\\ansi\\ansicpg1252\\deff0");
  rtf.control("\\deflang", english);
  if (tables.has_japanese) rtf.control("\\deflangfe", japanese_language);
  rtf.raw("\n{\\fonttbl");
  std::vector<wide_string> font_keys = tables.fonts.keys();
  for (std::size_t i = 0; i < font_keys.size(); ++i) {
    const wide_view key = font_keys[i];
    const bool ours = key == latin_font || key == japanese_font;
    rtf.raw("{");
    rtf.control("\\f", static_cast<long>(i));
    rtf.control(ours ? "\\fswiss" : "\\fnil");
    rtf.control("\\fcharset", key.back());
    // A face name ends at ';', so the name's own ';' is written as hex.
    for (const char16_t c : key.substr(0, key.size() - 1)) c == u';' ? rtf.raw("\\'3b") : rtf.destination_text({&c, 1});
    if (key == latin_font) rtf.raw("{\\*\\falt Liberation Sans}");
    rtf.raw(";}");
  }
  rtf.raw("}\n{\\colortbl;");
  for (const colorref c : tables.colors.values()) {
    rtf.control("\\red", red_of(c));
    rtf.control("\\green", green_of(c));
    rtf.control("\\blue", blue_of(c));
    rtf.raw(";");
  }
  rtf.raw("}\n{\\*\\generator Tintweave;}");
  if (!options.title.empty()) {
    rtf.raw("{\\info{\\title ");
    rtf.destination_text(repair_utf8(options.title));
    rtf.raw("}}");
  }
  rtf.raw("\n\\viewkind4\\uc1\\pard");
  rtf.control("\\plain");
  // Readers that place text by script take the double-byte font from \af.
  if (tables.has_japanese) {
    rtf.control("\\langfe", japanese_language);
    rtf.control("\\dbch");
    rtf.control("\\af", 1);
    rtf.control("\\loch");
  }
  return font_keys;
}

}  // namespace tintweave::richtext::detail
