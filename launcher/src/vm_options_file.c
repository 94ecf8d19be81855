/*
 * Turns the bytes of an options file into a list of zero-terminated options appended to the
 * caller's text. vm_options_parse checks and trims one line at a time, and add_line expands it and
 * counts it. Since lines are appended before later ones are checked, a bad line cuts the text back
 * to its size on entry.
 */
#include "vm_options_file.h"

#include <string.h>

#include "folder_name.h"

/* Appends one line's option to `out`; the line has no blanks around it and is not empty. */
static void add_line(const char* line, size_t length, text_t* out, variable_lookup_fn lookup,
                     void* context, int* count) {
  text_t raw = {0};
  size_t name = 0;
  while (name < length && !text_is_space(line[name])) ++name;
  size_t value = name;
  while (value < length && text_is_space(line[value])) ++value;
  /* The value is joined to its name: "--add-opens  a/b=c" becomes "--add-opens=a/b=c". */
  if (value < length && option_takes_value(line, name)) {
    text_append_n(&raw, line, name);
    text_append_char(&raw, '=');
    text_append_n(&raw, line + value, length - value);
  } else {
    text_append_n(&raw, line, length);
  }
  size_t start = out->size;
  /* A raw text cut short by lack of memory must not pass as an option, so its failure is handed
     on. */
  if (raw.failed) out->failed = 1;
  expand_variables(text_str(&raw), out, lookup, context);
  text_free(&raw);
  if (out->size == start) return; /* expanded to nothing */
  /* This zero is counted in size, unlike the terminator, so the next option starts after it. */
  text_append_n(out, "", 1);
  ++*count;
}

int vm_options_parse(const char* bytes, size_t size, text_t* out, variable_lookup_fn lookup,
                     void* context, vm_options_error_t* error) {
  error->problem = VM_OPTIONS_FINE;
  error->line = 0;
  if (size > VM_OPTIONS_MAX_FILE) {
    error->problem = VM_OPTIONS_TOO_LARGE;
    return -1;
  }
  size_t at = size >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  const size_t kept = out->size;
  int count = 0;
  for (int number = 1; at < size; ++number) {
    size_t end = at;
    while (end < size && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    size_t first = at, last = end;
    while (first < last && text_is_space(bytes[first])) ++first;
    while (last > first && text_is_space(bytes[last - 1])) --last;
    /* A file saved as UTF-16 fails here too: its text holds zero bytes. */
    vm_options_problem_t problem = memchr(bytes + at, 0, end - at)        ? VM_OPTIONS_NUL
                                   : !is_valid_utf8(bytes + at, end - at) ? VM_OPTIONS_NOT_UTF8
                                                                          : VM_OPTIONS_FINE;
    if (problem != VM_OPTIONS_FINE) {
      error->problem = problem;
      error->line = number;
      out->size = kept; /* nothing of a refused file stays */
      if (out->data) out->data[kept] = 0;
      return -1;
    }
    if (first < last && bytes[first] != '#') {
      add_line(bytes + first, last - first, out, lookup, context, &count);
    }
    at = end;
    /* CR LF is one line end: this skips the CR and the next step the LF, so the line number rises
       once. */
    if (at + 1 < size && bytes[at] == '\r' && bytes[at + 1] == '\n') ++at;
    if (at < size) ++at;
  }
  if (out->failed) error->problem = VM_OPTIONS_UNREADABLE;
  return out->failed ? -2 : count;
}

const char* vm_options_problem_text(vm_options_problem_t problem) {
  static const char* const texts[] = {"not UTF-8", "a zero byte", "larger than 1 MiB",
                                      "cannot be read"};
  /* VM_OPTIONS_FINE wraps round to the largest unsigned value and so yields the empty text. */
  unsigned index = (unsigned)problem - 1;
  return index < sizeof texts / sizeof texts[0] ? texts[index] : "";
}
