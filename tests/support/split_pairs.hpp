#pragma once

// The table of surrogate pairs that tags split (tests/data/split_pairs.json),
// which every surface (the writers, the C library, the command line, Python,
// JavaScript) is held to: each markup with what the text, ANSI, RTF and HTML
// writers make of it, and the run table's runs without their places.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/read_file.hpp"

namespace tintweave::testing {

struct split_pair_case {
  std::string name;
  std::u16string markup;
  std::string text;  // LF line ends
  std::string ansi;
  std::string rtf;   // titled "Tintweave"
  std::string html;  // the whole page, titled "Tintweave"
  nlohmann::json runs;
};

// The table's markup notation: UTF-8, with "\uXXXX" for a UTF-16 unit of
// its own (a lone surrogate cannot be written otherwise).
inline std::u16string split_pair_markup(std::string_view notation) {
  std::u16string out;
  for (std::size_t i = 0; i < notation.size();) {
    if (notation.compare(i, 2, "\\u") == 0) {
      out.push_back(static_cast<char16_t>(std::stoul(std::string(notation.substr(i + 2, 4)), nullptr, 16)));
      i += 6;
      continue;
    }
    // Anything else is ASCII or a character of the Basic Multilingual Plane.
    const auto byte = [&](std::size_t k) { return static_cast<char16_t>(static_cast<unsigned char>(notation[k])); };
    const char16_t lead = byte(i);
    if (lead < 0x80) {
      out.push_back(lead);
      i += 1;
    } else if (lead < 0xE0) {
      out.push_back(static_cast<char16_t>((lead & 0x1F) << 6 | (byte(i + 1) & 0x3F)));
      i += 2;
    } else {
      out.push_back(static_cast<char16_t>((lead & 0x0F) << 12 | (byte(i + 1) & 0x3F) << 6 | (byte(i + 2) & 0x3F)));
      i += 3;
    }
  }
  return out;
}

// The runs of a run table, each without its "source".
inline nlohmann::json runs_of(const std::string& run_table) {
  nlohmann::json runs = nlohmann::json::parse(run_table).at("runs");
  for (nlohmann::json& r : runs) r.erase("source");
  return runs;
}

inline std::vector<split_pair_case> split_pair_cases() {
  const nlohmann::json table = nlohmann::json::parse(read_file(TINTWEAVE_SPLIT_PAIRS));
  std::vector<split_pair_case> cases;
  for (const nlohmann::json& c : table.at("cases")) {
    cases.push_back({c.at("name"), split_pair_markup(c.at("markup").get<std::string>()), c.at("text"), c.at("ansi"),
                     c.at("rtf"), c.at("html"), c.at("runs")});
  }
  return cases;
}

}  // namespace tintweave::testing
