#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tintweave {

// A number that lines print as it grows, kept as its decimal digits: a
// small step up changes its last digits, where printing it anew divides by
// ten for every digit. The parse report numbers its entries with one, the
// trace its positions.
class decimal_counter {
 public:
  // The bytes copy_to() writes: the most digits of a 64-bit number, and more.
  static constexpr std::size_t copied = 32;

  std::uint64_t value() const { return value_; }

  // add(1), as the report counts its entries: the carry found by the nines.
  void increment() {
    ++value_;
    for (std::size_t i = size_; i-- > 0;) {
      if (digits_[i] != '9') {
        ++digits_[i];
        return;
      }
      digits_[i] = '0';
    }
    // All nines: one digit more, a one and the zeros.
    digits_[0] = '1';
    digits_[size_++] = '0';
  }
  void add(std::uint64_t n) {
    value_ += n;
    // A digit's carry goes into what is still to add at the next place.
    for (std::size_t i = size_; n != 0;) {
      if (i == 0) {  // a digit more in front
        std::memmove(digits_.data() + 1, digits_.data(), size_++);
        digits_[0] = '0';
        i = 1;
      }
      --i;
      unsigned digit = static_cast<unsigned>(digits_[i] - '0');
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
      digits_[i] = static_cast<char>('0' + digit);
    }
  }
  // Sets the number: a step up as add() makes it, any other anew.
  void set(std::uint64_t n) {
    if (n >= value_) {
      add(n - value_);
      return;
    }
    size_ = static_cast<std::size_t>(std::to_chars(digits_.data(), digits_.data() + copied, n).ptr - digits_.data());
    value_ = n;
  }

  // Writes the digits at `p`, which must have room for `copied` bytes (a
  // copy of constant size, a few moves), and returns their end.
  char* copy_to(char* p) const {
    std::memcpy(p, digits_.data(), copied);
    return p + size_;
  }

 private:
  std::array<char, copied> digits_{'0'};  // the first size_
  std::size_t size_ = 1;
  std::uint64_t value_ = 0;
};

}  // namespace tintweave
