// The tests' way to read a text the launcher's code built: copied out whole, then freed.
#pragma once

#include <string>

#include "text.h"

inline std::string TakeText(text_t* text) {
  std::string s(text_str(text), text->size);
  text_free(text);
  return s;
}
