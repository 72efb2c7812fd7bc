#include "console/decimal_counter.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using tintweave::decimal_counter;

std::string digits_of(const decimal_counter& n) {
  std::array<char, decimal_counter::copied> out{};
  const char* const end = n.copy_to(out.data());
  return std::string(out.data(), static_cast<std::size_t>(end - out.data()));
}

// Every way of reaching a number, against the number printed anew.
TEST(decimal_counter, reads_as_the_number_it_was_moved_to) {
  struct step {
    char how;  // '+': increment, 'a': add, 's': set
    std::uint64_t n;
  };
  const std::vector<std::vector<step>> walks = {
      {{'a', 0}},
      {{'+', 0}, {'+', 0}, {'+', 0}, {'+', 0}, {'+', 0}, {'+', 0}, {'+', 0}, {'+', 0}, {'+', 0}, {'+', 0}},  // to 10
      {{'a', 99}, {'+', 0}},                 // 100: a digit more from the nines
      {{'a', 95}, {'a', 7}},                 // 102: a carry into a new digit
      {{'a', 999}, {'a', 12345}},            // longer than the number
      {{'a', 18}, {'a', 9}, {'a', 73}},      // carries at the last digit
      {{'s', 5000}, {'s', 4999}, {'s', 5}},  // downward, anew
      {{'s', 42}, {'s', 42}, {'s', 1042}},   // no step, then a long one
      {{'s', UINT64_MAX - 1}, {'+', 0}},     // the widest
      {{'a', 9'999'999'999}, {'a', 1}},
  };
  for (const auto& walk : walks) {
    decimal_counter n;
    std::uint64_t expected = 0;
    for (const step s : walk) {
      if (s.how == '+') {
        n.increment();
        ++expected;
      } else if (s.how == 'a') {
        n.add(s.n);
        expected += s.n;
      } else {
        n.set(s.n);
        expected = s.n;
      }
      EXPECT_EQ(n.value(), expected);
      EXPECT_EQ(digits_of(n), std::to_string(expected));
    }
  }
}

TEST(decimal_counter, follows_a_long_walk_of_small_and_large_steps) {
  std::mt19937_64 random(7);
  decimal_counter n;
  std::uint64_t expected = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t step = i % 97 == 0 ? random() % 1'000'000'000 : random() % 12;
    n.add(step);
    expected += step;
    ASSERT_EQ(digits_of(n), std::to_string(expected)) << "after step " << i;
  }
}

}  // namespace
