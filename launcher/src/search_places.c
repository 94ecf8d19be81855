#include "search_places.h"

void search_places(const char* order, char places[7]) {
  int count = 0;
  if (!*order) order = "012345";
  for (const char* p = order; *p && count < 6; ++p) {
    if (*p < '0' || *p > '5') continue;
    int seen = 0;
    for (int i = 0; i < count; ++i) seen |= places[i] == *p;
    if (!seen) places[count++] = *p;
  }
  places[count] = 0;
}

static int is_separator(char c) {
  return c == '\\' || c == '/';
}

int is_full_path(const char* path) {
  int letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  if (letter && path[1] == ':' && is_separator(path[2])) return 1;
  return is_separator(path[0]) && is_separator(path[1]);
}

/* Takes the entry at `p` up to the first `stop` outside double quotes (0: the whole text) into
 * `folder`, its quotes removed and the blanks around it dropped; returns where it ended. */
static const char* take_entry(const char* p, char stop, text_t* folder) {
  int quoted = 0;
  text_free(folder);
  for (; *p && (quoted || *p != stop); ++p) {
    if (*p == '"') {
      quoted = !quoted;
    } else if (folder->size || !text_is_space(*p)) {
      text_append_char(folder, *p);
    }
  }
  while (folder->size && text_is_space(folder->data[folder->size - 1])) {
    folder->data[--folder->size] = 0;
  }
  return p;
}

void home_variable_folder(const char* value, text_t* folder) {
  take_entry(value, 0, folder);
}

int path_next_folder(const char** cursor, text_t* folder) {
  const char* p = *cursor;
  while (*p) {
    p = take_entry(p, ';', folder);
    if (*p == ';') ++p;
    if (folder->size && !folder->failed && is_full_path(text_str(folder))) {
      *cursor = p;
      return 1;
    }
  }
  *cursor = p;
  text_free(folder);
  return 0;
}
