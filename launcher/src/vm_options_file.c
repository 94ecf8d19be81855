#include "vm_options_file.h"

#include <string.h>

#include "folder_name.h"

static int is_space(char c) {
  return c == ' ' || c == '\t';
}

/* Appends one line's option to `out`; the line has no blanks around it and is not empty. */
static void add_line(const char* line, size_t length, text_t* out, variable_lookup_fn lookup,
                     void* context, int* count) {
  text_t raw = {0};
  size_t name = 0;
  while (name < length && !is_space(line[name])) ++name;
  size_t value = name;
  while (value < length && is_space(line[value])) ++value;
  if (value < length && option_takes_value(line, name)) {
    text_append_n(&raw, line, name);
    text_append_char(&raw, '=');
    text_append_n(&raw, line + value, length - value);
  } else {
    text_append_n(&raw, line, length);
  }
  size_t start = out->size;
  if (raw.failed) out->failed = 1;
  expand_variables(text_str(&raw), out, lookup, context);
  text_free(&raw);
  if (out->size == start) return; /* expanded to nothing */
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
  if (size >= 2 && (((unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE) ||
                    ((unsigned char)bytes[0] == 0xFE && (unsigned char)bytes[1] == 0xFF))) {
    error->problem = VM_OPTIONS_UTF16;
    return -1;
  }
  size_t at = size >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  text_t options = {0};
  int count = 0;
  for (int number = 1; at < size; ++number) {
    size_t end = at;
    while (end < size && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    size_t first = at, last = end;
    while (first < last && is_space(bytes[first])) ++first;
    while (last > first && is_space(bytes[last - 1])) --last;
    vm_options_problem_t problem = VM_OPTIONS_FINE;
    if (memchr(bytes + at, 0, end - at)) {
      problem = VM_OPTIONS_NUL;
    } else if (!is_valid_utf8(bytes + at, end - at)) {
      problem = VM_OPTIONS_NOT_UTF8;
    } else if (last - first > VM_OPTIONS_MAX_LINE) {
      problem = VM_OPTIONS_LONG_LINE;
    }
    if (problem != VM_OPTIONS_FINE) {
      error->problem = problem;
      error->line = number;
      text_free(&options);
      return -1;
    }
    if (first < last && bytes[first] != '#') {
      add_line(bytes + first, last - first, &options, lookup, context, &count);
    }
    at = end;
    if (at + 1 < size && bytes[at] == '\r' && bytes[at + 1] == '\n') ++at;
    if (at < size) ++at;
  }
  if (!options.failed && options.size) text_append_n(out, options.data, options.size);
  int failed = options.failed || out->failed;
  text_free(&options);
  return failed ? -2 : count;
}

const char* vm_options_problem_text(vm_options_problem_t problem) {
  switch (problem) {
    case VM_OPTIONS_NOT_UTF8:
      return "is not UTF-8";
    case VM_OPTIONS_UTF16:
      return "is UTF-16; save it as UTF-8";
    case VM_OPTIONS_NUL:
      return "holds a zero byte";
    case VM_OPTIONS_LONG_LINE:
      return "is longer than 32767 bytes";
    case VM_OPTIONS_TOO_LARGE:
      return "is larger than 1 MiB";
    default:
      return "can be read";
  }
}
