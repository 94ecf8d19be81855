/*
 * Puts an argument into a message in two separate ways: format_message appends UTF-8 text to a
 * text_t, while fill_system_text works on UTF-16 and can run first with a null `out` for the
 * length, then again to fill a buffer.
 */
#include "message_format.h"

#include <string.h>

void format_message(const char* message, const char* argument, text_t* out) {
  const char* mark = message;
  while (*mark && !(mark[0] == '%' && mark[1] == 's')) ++mark;
  if (!*mark) {
    text_append(out, message);
    return;
  }
  const char* cut = mark;        /* the text before the argument ends here */
  const char* resume = mark + 2; /* and goes on here */
  if (!*argument) {
    const char* open = mark;
    while (open > message && open[-1] != '(' && open[-1] != ')') --open;
    const char* close = resume;
    while (*close && *close != ')' && *close != '(') ++close;
    /* Both brackets must enclose the mark with no other bracket between; otherwise only the %s
       itself goes. */
    if (open > message && open[-1] == '(' && *close == ')') {
      cut = open - 1;
      while (cut > message && cut[-1] == ' ') --cut;
      resume = close + 1;
      /* With no text before the bracket, the blanks after it go too: "(%s) Java" gives "Java". */
      if (cut == message) {
        while (*resume == ' ') ++resume;
      }
    }
  }
  text_append_n(out, message, (size_t)(cut - message));
  text_append(out, argument);
  text_append(out, resume);
}

size_t fill_system_text(const utf16_t* text, const utf16_t* argument, utf16_t* out) {
  size_t length = 0;
  while (*text) {
    if (text[0] != '%' || text[1] < '1' || text[1] > '9') {
      if (out) out[length] = *text;
      ++length, ++text;
      continue;
    }
    /* All digits are taken, so %12 is three units long and is dropped, not read as %1 and "2". */
    const utf16_t* end = text + 1;
    while (*end >= '0' && *end <= '9') ++end;
    for (const utf16_t* a = argument; end - text == 2 && text[1] == '1' && *a; ++a) {
      if (out) out[length] = *a;
      ++length;
    }
    if (*end == '!') {
      const utf16_t* close = end + 1;
      while (*close && *close != '!') ++close;
      if (*close) end = close + 1;
    }
    text = end;
  }
  return length;
}
