#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/line_piece.hpp"

namespace tintweave {

// A number that lines print as it grows, kept as its decimal digits: a
// small step up changes its last digits, where printing it anew divides by
// ten for every digit. The parse report numbers its entries with one, the
// trace its positions.
class decimal_counter {
 public:
  // The bytes copy_to() writes: the most digits of a 64-bit number, and more.
  static constexpr std::size_t copied = line_piece::capacity;

  std::uint64_t value() const { return value_; }

  // add(1), as the report counts its entries: the carry found by the nines.
  void increment() {
    ++value_;
    if (char& last = digits_.bytes[digits_.size - 1]; last != '9') {  // nine times in ten
      ++last;
      return;
    }
    for (std::size_t i = digits_.size; i-- > 0;) {
      if (digits_.bytes[i] != '9') {
        ++digits_.bytes[i];
        return;
      }
      digits_.bytes[i] = '0';
    }
    // All nines: one digit more, a one and the zeros.
    digits_.bytes[0] = '1';
    digits_.bytes[digits_.size++] = '0';
  }
  void add(std::uint64_t n) {
    value_ += n;
    // A digit's carry goes into what is still to add at the next place.
    for (std::size_t i = digits_.size; n != 0;) {
      if (i == 0) {  // a digit more in front
        std::memmove(digits_.bytes.data() + 1, digits_.bytes.data(), digits_.size++);
        digits_.bytes[0] = '0';
        i = 1;
      }
      --i;
      unsigned digit = static_cast<unsigned>(digits_.bytes[i] - '0');
      if (n < 10) {  // most steps: no division
        digit += static_cast<unsigned>(n);
        n = 0;
      } else {
        digit += static_cast<unsigned>(n % 10);
        n /= 10;
      }
      if (digit >= 10) {
        digit -= 10;
        ++n;
      }
      digits_.bytes[i] = static_cast<char>('0' + digit);
    }
  }
  // Sets the number: a step up as add() makes it, any other anew.
  void set(std::uint64_t n) {
    if (n >= value_) {
      add(n - value_);
      return;
    }
    char* const first = digits_.bytes.data();
    digits_.size = static_cast<std::size_t>(std::to_chars(first, first + copied, n).ptr - first);
    value_ = n;
  }

  // Writes the digits at `p`, which must have room for `copied` bytes (a
  // copy of constant size, a few moves), and returns their end.
  char* copy_to(char* p) const { return digits_.copy_to(p); }

 private:
  line_piece digits_{"0"};
  std::uint64_t value_ = 0;
};

}  // namespace tintweave
