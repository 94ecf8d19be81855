#include "text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Numeric settings outside the signed 32-bit range take the default instead of wrapping round
// to another value (4294967296 would read as 0, 4294967297 as 1).
TEST(TextToNumber, TakesTheFallbackForAnythingOutOfRange) {
  struct Case {
    const char* text;
    long value;
  };
  for (const Case& c : std::vector<Case>{
           {"0", 0},
           {"2", 2},
           {"-1", -1},
           {"007", 7},
           {"2147483647", 2147483647L},
           {"-2147483648", -2147483647L - 1},
           {"2147483648", 99},
           {"-2147483649", 99},
           {"4294967296", 99},
           {"4294967297", 99},
           {"99999999999999999999999", 99},
           {"", 99},
           {"-", 99},
           {" 1", 99},
           {"1 ", 99},
           {"1x", 99},
           {"+1", 99},
       }) {
    EXPECT_EQ(text_to_number(c.text, 99), c.value) << c.text;
  }
}

}  // namespace
