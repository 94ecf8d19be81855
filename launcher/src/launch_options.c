#include "launch_options.h"

#include <stdlib.h>
#include <string.h>

#include "java_version.h"

void expand_variables(const char* in, text_t* out, variable_lookup_fn lookup, void* context) {
  while (*in) {
    const char* start = strchr(in, '%');
    if (!start) break;
    const char* end = strchr(start + 1, '%');
    if (!end) break;
    text_append_n(out, in, (size_t)(start - in));
    int found = 0;
    if (end > start + 1) {
      text_t name = {0};
      text_append_n(&name, start + 1, (size_t)(end - start - 1));
      found = !name.failed && lookup && lookup(context, text_str(&name), out);
      text_free(&name);
    }
    if (!found) text_append_n(out, start, (size_t)(end - start + 1));
    in = end + 1;
  }
  text_append(out, in);
}

int is_absolute_path(const char* path) {
  if (path[0] == '\\' || path[0] == '/') return 1;
  return ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
         path[1] == ':';
}

static char fold(char c) {
  if (c >= 'A' && c <= 'Z') return (char)(c - 'A' + 'a');
  return c == '/' ? '\\' : c;
}

static unsigned long long item_hash(const char* item) {
  unsigned long long hash = 14695981039346656037ULL;
  for (; *item; ++item) hash = (hash ^ (unsigned char)fold(*item)) * 1099511628211ULL;
  return hash;
}

static int same_item(const char* a, const char* b) {
  while (*a && fold(*a) == fold(*b)) ++a, ++b;
  return !*a && !*b;
}

/* Appends the zero-terminated items of `items` (`count` of them) to `out`, each once. */
static int append_distinct(const char* items, int count, text_t* out) {
  size_t slots = 16;
  while (slots < 2 * (size_t)count) slots *= 2;
  size_t* table = (size_t*)calloc(slots, sizeof *table); /* offset in out plus 1; 0 is free */
  if (!table) {
    out->failed = 1;
    return 0;
  }
  size_t base = out->size;
  int kept = 0;
  for (int i = 0; i < count; ++i, items += strlen(items) + 1) {
    size_t slot = (size_t)item_hash(items) & (slots - 1);
    int seen = 0;
    while (table[slot] && !seen) {
      seen = same_item(text_str(out) + base + table[slot] - 1, items);
      slot = (slot + 1) & (slots - 1);
    }
    if (seen) continue;
    table[slot] = out->size - base + 1;
    text_append_n(out, items, strlen(items) + 1);
    if (out->failed) break;
    ++kept;
  }
  free(table);
  return out->failed ? 0 : kept;
}

/* The start of the file name in the path from `first` to `last`. */
static const char* file_name(const char* first, const char* last) {
  while (last > first && last[-1] != '\\' && last[-1] != '/') --last;
  return last;
}

/* The path of `extra` (`count` full paths) whose file name is that of the relative item from
 * `first` to `last` (ASCII letter case ignored), or null. */
static const char* extracted_copy(const char* first, const char* last, const char* extra,
                                  int count) {
  if (is_absolute_path(first)) return NULL;
  first = file_name(first, last);
  for (; count-- > 0; extra += strlen(extra) + 1) {
    const char* name = file_name(extra, extra + strlen(extra));
    const char* p = first;
    while (p < last && *name && fold(*p) == fold(*name)) ++p, ++name;
    if (p == last && !*name) return extra;
  }
  return NULL;
}

int build_class_path(const char* classpath, const char* extra, int extra_count, const char* folder,
                     text_t* out, variable_lookup_fn lookup, void* context) {
  text_t expanded = {0}, items = {0};
  expand_variables(classpath, &expanded, lookup, context);
  const char* p = text_str(&expanded);
  int count = 0;
  while (*p) {
    const char* end = strchr(p, ';');
    if (!end) end = p + strlen(p);
    const char* first = p;
    const char* last = end;
    text_trim(&first, &last);
    if (last > first) {
      /* An item naming an embedded file is its extracted copy, in the item's place. */
      const char* copy = extracted_copy(first, last, extra, extra_count);
      if (copy) {
        text_append(&items, copy);
      } else {
        if (!is_absolute_path(first)) {
          text_append(&items, folder);
          text_append_char(&items, '\\');
        }
        text_append_n(&items, first, (size_t)(last - first));
      }
      text_append_n(&items, "", 1);
      ++count;
    }
    p = *end ? end + 1 : end;
  }
  for (int i = 0; i < extra_count; ++i, extra += strlen(extra) + 1) {
    text_append_n(&items, extra, strlen(extra) + 1);
    ++count;
  }
  count = items.failed ? 0 : append_distinct(text_str(&items), count, out);
  text_free(&expanded);
  text_free(&items);
  return count;
}

/* The java launcher's options that take their value as the next word, each followed by a zero
 * byte; the virtual machine reads them only in the joined form --name=value. */
static const char kValueOptions[] =
    "--add-opens\0--add-exports\0--add-reads\0--add-modules\0--limit-modules\0--patch-module\0"
    "--upgrade-module-path\0--module-path\0--enable-native-access\0";

int option_takes_value(const char* word, size_t length) {
  for (const char* name = kValueOptions; *name; name += strlen(name) + 1) {
    if (strlen(name) == length && memcmp(word, name, length) == 0) return 1;
  }
  return 0;
}

/* Appends the next word of `*p` with its variables expanded and returns 1, or returns 0 at the
 * end of the text. A word that begins with a double quote runs to the next double quote that is
 * not doubled, and holds each doubled one as one; any other word runs to the next blank. `*p`
 * moves past the word. */
static int next_word(const char** p, text_t* out, variable_lookup_fn lookup, void* context) {
  while (text_is_blank(**p)) ++*p;
  if (!**p) return 0;
  const char* s = *p;
  text_t word = {0};
  if (*s == '"') {
    while (*++s && (*s != '"' || *++s == '"')) text_append_char(&word, *s);
  } else {
    while (*s && !text_is_blank(*s)) text_append_char(&word, *s++);
  }
  if (word.failed) out->failed = 1;
  expand_variables(text_str(&word), out, lookup, context);
  text_free(&word);
  *p = s;
  return 1;
}

int split_options(const char* options, const char* version, text_t* out, variable_lookup_fn lookup,
                  void* context) {
  int count = 0;
  const char* p = options;
  for (;;) {
    size_t start = out->size;
    int left_out = 0;
    while (text_is_blank(*p)) ++p;
    /* A guard: "{", a version and "}" before the word, with no blank among them. */
    const char* end = p;
    if (*p == '{') {
      while (*++end && *end != '}' && !text_is_blank(*end)) {
      }
    }
    if (*p == '{' && *end == '}') {
      left_out = version && *version && java_version_compare(version, p + 1) < 0;
      p = end + 1;
    }
    if (!next_word(&p, out, lookup, context)) break;
    if (out->size == start) continue; /* expanded to nothing */
    if (option_takes_value(out->data + start, out->size - start)) {
      size_t joint = out->size;
      text_append_char(out, '=');
      while (next_word(&p, out, lookup, context) && out->size == joint + 1) {
      }
      if (out->size == joint + 1) {
        /* No value follows: the option goes alone, and the virtual machine names it. */
        out->size = joint;
        if (out->data) out->data[joint] = 0;
      }
    }
    if (left_out) {
      out->size = start; /* not for this runtime */
      continue;
    }
    text_append_n(out, "", 1);
    ++count;
  }
  return out->failed ? -1 : count;
}

void jni_class_name(const char* class_name, text_t* out) {
  const unsigned char* p = (const unsigned char*)class_name;
  while (*p) {
    if (*p == '.') {
      text_append_char(out, '/');
      ++p;
    } else if ((*p & 0xF8) == 0xF0 && p[1] && p[2] && p[3]) {
      unsigned long c = (unsigned long)(p[0] & 0x07) << 18 | (unsigned long)(p[1] & 0x3F) << 12 |
                        (unsigned long)(p[2] & 0x3F) << 6 | (unsigned long)(p[3] & 0x3F);
      c -= 0x10000;
      unsigned units[2] = {(unsigned)(0xD800 + (c >> 10)), (unsigned)(0xDC00 + (c & 0x3FF))};
      for (int i = 0; i < 2; ++i) {
        text_append_char(out, (char)(0xE0 | units[i] >> 12));
        text_append_char(out, (char)(0x80 | (units[i] >> 6 & 0x3F)));
        text_append_char(out, (char)(0x80 | (units[i] & 0x3F)));
      }
      p += 4;
    } else {
      text_append_char(out, (char)*p++);
    }
  }
}
