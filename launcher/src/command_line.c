/*
 * Splits a command line into arguments and joins arguments into a command line. Both directions
 * work in two passes over the same helper: with a null output it only measures, then it writes
 * into a block of the measured size. The two passes must therefore take the same path through the
 * text, or the second would overrun the block.
 */
#include "command_line.h"

#include <stdlib.h>
#include <string.h>

#include "text.h"

/* Writes one argument starting at *p into out (when not null); returns its length and moves
 * *p past it. */
static size_t take_argument(const utf16_t** p, utf16_t* out) {
  const utf16_t* s = *p;
  size_t length = 0;
  int quoted = 0;
  /* A blank ends the argument only outside quotes; a quote left open runs to the end of the line. */
  while (*s && (quoted || !text_is_space(*s))) {
    if (*s == '\\') {
      size_t slashes = 0;
      while (*s == '\\') ++slashes, ++s;
      if (*s == '"') {
        for (size_t i = 0; i < slashes / 2; ++i) {
          if (out) out[length] = '\\';
          ++length;
        }
        /* After an odd number of backslashes the quote is text and is consumed here. After an even
           number it stays for the next turn, which treats it as a quoting mark: two backslashes
           and a quote give one backslash and a change of quoting. */
        if (slashes % 2) {
          if (out) out[length] = '"';
          ++length;
          ++s;
        }
      } else {
        for (size_t i = 0; i < slashes; ++i) {
          if (out) out[length] = '\\';
          ++length;
        }
      }
    } else if (*s == '"') {
      if (quoted && s[1] == '"') {
        if (out) out[length] = '"';
        ++length;
        s += 2;
      } else {
        quoted = !quoted;
        ++s;
      }
    } else {
      if (out) out[length] = *s;
      ++length;
      ++s;
    }
  }
  *p = s;
  return length;
}

static size_t take_program(const utf16_t** p, utf16_t* out) {
  const utf16_t* s = *p;
  size_t length = 0;
  if (*s == '"') {
    ++s;
    while (*s && *s != '"') {
      if (out) out[length] = *s;
      ++length, ++s;
    }
    if (*s == '"') ++s;
  } else {
    while (*s && !text_is_space(*s)) {
      if (out) out[length] = *s;
      ++length, ++s;
    }
  }
  *p = s;
  return length;
}

utf16_t** split_command_line(const utf16_t* line, int* count) {
  /* First pass counts arguments and characters, the second fills them in. */
  size_t units = 0;
  int arguments = 0;
  const utf16_t* s = line;
  /* The program name has rules of its own, in which a backslash never escapes a quote; the 1 is
     for the terminating zero. */
  units += take_program(&s, NULL) + 1;
  ++arguments;
  for (;;) {
    while (text_is_space(*s)) ++s;
    if (!*s) break;
    units += take_argument(&s, NULL) + 1;
    ++arguments;
  }
  size_t table = sizeof(utf16_t*) * ((size_t)arguments + 1);
  /* The pointers come first because they need the stricter alignment; the texts follow in the same
     block, so one free releases both. */
  utf16_t** argv = (utf16_t**)malloc(table + sizeof(utf16_t) * units);
  if (!argv) return NULL;
  utf16_t* text = (utf16_t*)((char*)argv + table);
  s = line;
  argv[0] = text;
  text += take_program(&s, text);
  *text++ = 0;
  for (int i = 1; i < arguments; ++i) {
    while (text_is_space(*s)) ++s;
    argv[i] = text;
    text += take_argument(&s, text);
    *text++ = 0;
  }
  argv[arguments] = NULL;
  *count = arguments;
  return argv;
}

/* Writes `arg` in its quoted form into out (when not null); returns its length. */
static size_t quote_argument(const utf16_t* arg, utf16_t* out) {
  int plain = *arg != 0;
  /* Control characters count as blanks here, and an empty argument is quoted too, since it would
     vanish otherwise. */
  for (const utf16_t* s = arg; *s && plain; ++s) plain = *s != '"' && *s > ' ';
  size_t length = 0;
/* Counts the unit even when nothing is written, which keeps both passes at the same length. */
#define PUT(c) (out ? (void)(out[length] = (c)) : (void)0, ++length)
  if (!plain) PUT('"');
  for (const utf16_t* s = arg;; ++s) {
    size_t slashes = 0;
    while (*s == '\\') ++slashes, ++s;
    /* Backslashes are literal except before a quote: there each stands for two. */
    if (!plain && (*s == '"' || !*s)) slashes *= 2;
    for (size_t i = 0; i < slashes; ++i) PUT('\\');
    if (!*s) break;
    if (*s == '"') PUT('\\');
    PUT(*s);
  }
  if (!plain) PUT('"');
#undef PUT
  return length;
}

utf16_t* join_command_line(const utf16_t* const* args, int count) {
  /* The first unit is for the zero, so a count of 0 still gives a valid empty line; each argument
     adds one for its separator. */
  size_t units = 1;
  for (int i = 0; i < count; ++i) units += quote_argument(args[i], NULL) + 1;
  utf16_t* line = (utf16_t*)malloc(sizeof(utf16_t) * units);
  if (!line) return NULL;
  utf16_t* p = line;
  for (int i = 0; i < count; ++i) {
    if (i) *p++ = ' ';
    p += quote_argument(args[i], p);
  }
  *p = 0;
  return line;
}
