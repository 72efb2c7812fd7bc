/*
 * Turns a list of diagnostics into text. locate_all() finds the line and column of each offset,
 * and format_diagnostics() prints the entries in the order given, each with its source excerpt;
 * the two go by the same index, where[i] belonging to list[i].
 */
#include "diagnose/diagnostic.hpp"

#include <algorithm>
#include <numeric>

#include "diagnose/source_excerpt.hpp"

namespace tintweave::diagnose {
namespace {

constexpr std::string_view bold = "\x1b[1m";
constexpr std::string_view reset = "\x1b[0m";
constexpr std::string_view warning_colour = "\x1b[1;35m";
constexpr std::string_view note_colour = "\x1b[1;36m";
constexpr std::string_view caret_colour = "\x1b[1;32m";

}  // namespace

const char* severity_name(severity level) { return level == severity::warning ? "warning" : "note"; }

std::vector<source_location> locate_all(wide_view markup, const std::vector<diagnostic>& list) {
  // Indices are sorted, not the diagnostics, so that the cursor never has to go back while each
  // location still lands at its entry's own index: offsets 9, 2, 5 are visited as entries 1, 2, 0.
  std::vector<std::size_t> order(list.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return list[a].offset < list[b].offset; });
  std::vector<source_location> out(list.size());
  location_cursor cursor(markup);
  for (const std::size_t i : order) out[i] = cursor.locate(list[i].offset);
  return out;
}

std::string format_diagnostics(wide_view markup, const std::vector<diagnostic>& list, std::string_view file_name,
                               bool colour) {
  const std::vector<source_location> where = locate_all(markup, list);
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const diagnostic& d = list[i];
    if (colour) out += bold;
    out.append(file_name).append(":").append(std::to_string(where[i].line));
    out.append(":").append(std::to_string(where[i].column)).append(": ");
    // The reset ends the bold of the location, so that the severity and its colon take only their
    // own colour.
    if (colour) out.append(reset).append(d.level == severity::warning ? warning_colour : note_colour);
    out.append(severity_name(d.level)).append(":");
    if (colour) out += reset;
    out.append(" ").append(d.message).append("\n");
    out += colour ? source_excerpt(markup, d.offset, caret_colour, reset) : source_excerpt(markup, d.offset);
  }
  return out;
}

}  // namespace tintweave::diagnose
