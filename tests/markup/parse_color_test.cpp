/*
 * Runs parse_color over two tables of attribute values: those built around a leading '#', and
 * those meant as colour names. Each value is widened by w() and the result compared with the
 * expected colorref, which holds blue in the high byte, then green, with red lowest. A value that
 * cannot be read gives 0, the same result as black, so the failing entries and "black" expect the
 * same number.
 */
#include "markup/parse_color.hpp"

#include <gtest/gtest.h>

#include "tests/support/test_text.hpp"

namespace {

using tintweave::colorref;
using tintweave::parse_color;
using tintweave::testing::w;

struct color_case {
  const char* value;
  colorref expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the value as text in its messages,
// instead of the raw bytes of the struct.
void PrintTo(const color_case& c, std::ostream* os) { *os << "value \"" << c.value << "\""; }

class color_cases : public ::testing::TestWithParam<color_case> {};

TEST_P(color_cases, reads_value) {
  EXPECT_EQ(parse_color(w(GetParam().value)), GetParam().expected) << "value \"" << GetParam().value << "\"";
}

// The digits are read as one number whose bytes are then turned round: "#123456" is red 0x12,
// green 0x34, blue 0x56, so 0x00563412. White space, a sign and 0x may come before the digits in
// that order, but a space after the sign ends the reading, so "#- 1" is 0.
INSTANTIATE_TEST_SUITE_P(
    hexadecimal, color_cases,
    ::testing::Values(color_case{"#ff0000", 0x000000FF}, color_case{"#FF0000", 0x000000FF},
                      color_case{"#00ff00", 0x0000FF00}, color_case{"#0000ff", 0x00FF0000},
                      color_case{"#123456", 0x00563412},
                      color_case{"#fff", 0x00FF0F00},       // not expanded: red 0, green 0x0F, blue 0xFF
                      color_case{"#12345678", 0x00785634},  // low 24 bits: 34 56 78
                      color_case{"#-1", 0x00FFFFFF},        // negated modulo 2^32
                      color_case{"#-ff0000", 0x00000001},   // 0xFF010000: red 0x01
                      color_case{"#+ff", 0x00FF0000}, color_case{"#", 0}, color_case{"#zz", 0}, color_case{"#-", 0},
                      color_case{"#- 1", 0}, color_case{"#ff0000zz", 0x000000FF},  // trailing characters ignored
                      color_case{"#  ff0000", 0x000000FF},                         // white space skipped
                      color_case{"#\t\r\nff0000", 0x000000FF}, color_case{"#0xff0000", 0x000000FF},
                      color_case{"#0Xff0000", 0x000000FF}, color_case{"#0x", 0}, color_case{"#0xg", 0},
                      color_case{"#-0x1", 0x00FFFFFF},
                      // Beyond 32 bits the low 32 bits count: the last eight digits.
                      color_case{"#abcdef12345678", 0x00785634}, color_case{"#ffffffffff0000", 0x000000FF},
                      color_case{"#\xEF\xBC\x91", 0},  // a full-width digit is not a digit
                      color_case{"ff0000", 0}, color_case{" #ff0000", 0}));

// A name must match exactly, in lower case and with no space or quote around it.
INSTANTIATE_TEST_SUITE_P(
    names, color_cases,
    ::testing::Values(color_case{"black", 0x00000000}, color_case{"gray", 0x00808080}, color_case{"silver", 0x00C0C0C0},
                      color_case{"white", 0x00FFFFFF}, color_case{"red", 0x000000FF}, color_case{"yellow", 0x0000FFFF},
                      color_case{"lime", 0x0000FF00}, color_case{"aqua", 0x00FFFF00}, color_case{"blue", 0x00FF0000},
                      color_case{"fuchsia", 0x00FF00FF}, color_case{"maroon", 0x00000080},
                      color_case{"olive", 0x00008080}, color_case{"green", 0x00008000}, color_case{"teal", 0x00808000},
                      color_case{"navy", 0x00800000}, color_case{"purple", 0x00800080}, color_case{"Red", 0},
                      color_case{"RED", 0}, color_case{"grey", 0}, color_case{" red", 0}, color_case{"red ", 0},
                      color_case{"", 0}, color_case{"\"red\"", 0}));

}  // namespace
