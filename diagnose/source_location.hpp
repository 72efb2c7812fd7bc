#pragma once

// Lines and columns as editors and compilers count them. A line ends at LF,
// at CR LF, or at a lone CR; both are 1-based; a column counts Unicode
// characters, so a surrogate pair is one (a lone surrogate is one as well).

#include <cstddef>

#include "text/surrogates.hpp"
#include "text/wide_string.hpp"

namespace tintweave::diagnose {

struct source_location {
  std::size_t line;
  std::size_t column;
};

// Locates offsets of one text given in increasing order, in one pass over it.
class location_cursor {
 public:
  explicit location_cursor(wide_view text) : text_(text) {}
  // `offset` (UTF-16 units, at most the text's size) must not be below the last one asked for.
  source_location locate(std::size_t offset);

 private:
  wide_view text_;
  std::size_t offset_ = 0;
  source_location at_{1, 1};
};

source_location locate(wide_view text, std::size_t offset);

// Unicode characters in `text`: UTF-16 units less one per surrogate pair.
std::size_t count_characters(wide_view text);

// Where the line holding `offset` begins and ends (before its line break).
struct line_extent {
  std::size_t begin;
  std::size_t end;
};
line_extent line_around(wide_view text, std::size_t offset);

// Also reachable as diagnose:: names, as callers outside this folder spell them.
using tintweave::is_high_surrogate;
using tintweave::is_low_surrogate;

}  // namespace tintweave::diagnose
