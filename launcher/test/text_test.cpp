#include "text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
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

// Numbers in the log and in failure details: the extremes have no positive counterpart to negate.
TEST(TextAppendNumber, WritesEveryValueInDecimal) {
  struct Case {
    long long value;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{
           {0, "0"},
           {7, "7"},
           {-1, "-1"},
           {1048576, "1048576"},
           {LLONG_MAX, "9223372036854775807"},
           {LLONG_MIN, "-9223372036854775808"},
       }) {
    text_t text = {};
    text_append(&text, "n=");
    text_append_number(&text, c.value);
    EXPECT_EQ(std::string(text_str(&text)), std::string("n=") + c.text);
    text_free(&text);
  }
}

// The parts go in order up to the null pointer; empty parts add nothing.
TEST(TextAppendAll, AppendsEachPartInOrder) {
  text_t text = {};
  text_append_all(&text, "a", "", "bc", static_cast<const char*>(nullptr));
  text_append_all(&text, static_cast<const char*>(nullptr));
  text_append_all(&text, "-", "d", static_cast<const char*>(nullptr));
  EXPECT_STREQ(text_str(&text), "abc-d");
  EXPECT_EQ(text.size, 5u);
  text_free(&text);
}

}  // namespace
