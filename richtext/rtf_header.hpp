#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "richtext/document.hpp"
#include "richtext/rtf_output.hpp"
#include "richtext/rtf_writer.hpp"

namespace tintweave::richtext::detail {

inline bool has_color(const char_format& f) { return !(f.dwEffects & cfe_autocolor); }

inline constexpr long english = 1033;
inline constexpr long japanese_language = 1041;
inline constexpr std::uint8_t ansi_charset = 0;
inline constexpr std::uint8_t shift_jis_charset = 128;

// A table of distinct values numbered in order of first use, looked up in
// constant time so that many colours or faces cost no more than a few.
template <typename T, typename Hash = std::hash<T>>
class numbered_table {
 public:
  std::size_t number(const T& value) {
    const auto [it, added] = numbers_.try_emplace(value, values_.size());
    if (added) values_.push_back(value);
    return it->second;
  }
  const std::vector<T>& values() const { return values_; }

 private:
  std::unordered_map<T, std::size_t, Hash> numbers_;
  std::vector<T> values_;
};

// The font table: Arial as font 0, MS UI Gothic as font 1 where there is
// Japanese, then the faces that formats name, in order of first use. A key
// is the face name followed by the character set, so one string holds it.
class font_table {
 public:
  explicit font_table(bool has_japanese) : first_named_(has_japanese ? 2 : 1) {}
  long number(const char_format& f, bool japanese);
  std::vector<wide_string> keys() const;

 private:
  long first_named_;
  numbered_table<wide_string> named_;
};

// What the body sets for a run of one format, worked out at the format's
// first run: a document's many runs share a few formats.
struct run_style {
  std::array<long, 2> fonts;  // outside Japanese and in it
  long color;                 // in the colour table, from 1; 0 for the automatic colour
  long size;                  // in half-points
  std::uint32_t effects;
};

// What the header says and the body needs: the runs as written, the fonts
// and colours numbered in order of first use, and each format's style, by
// its format_index (formats no run has are left unset).
struct rtf_tables {
  explicit rtf_tables(const document& doc);
  std::vector<format_run> runs;
  bool has_japanese;
  font_table fonts;
  numbered_table<colorref> colors;
  std::vector<run_style> styles;
};

// Everything before the text: the font and colour tables, the generator and
// the title, and the paragraph and script defaults the text starts from.
// Returns the font table's keys, in order, for the body's font switches.
std::vector<wide_string> write_rtf_header(const rtf_options& options, const rtf_tables& tables, rtf_output& rtf);

}  // namespace tintweave::richtext::detail
