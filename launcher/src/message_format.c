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
    if (open > message && open[-1] == '(' && *close == ')') {
      cut = open - 1;
      while (cut > message && cut[-1] == ' ') --cut;
      resume = close + 1;
      if (cut == message) {
        while (*resume == ' ') ++resume;
      }
    }
  }
  text_append_n(out, message, (size_t)(cut - message));
  text_append(out, argument);
  text_append(out, resume);
}

void fill_system_text(const char* text, const char* argument, text_t* out) {
  while (*text) {
    if (text[0] != '%' || text[1] < '1' || text[1] > '9') {
      text_append_char(out, *text++);
      continue;
    }
    const char* end = text + 1;
    while (*end >= '0' && *end <= '9') ++end;
    if (end - text == 2 && text[1] == '1') text_append(out, argument);
    if (*end == '!') {
      const char* close = strchr(end + 1, '!');
      if (close) end = close + 1;
    }
    text = end;
  }
}
