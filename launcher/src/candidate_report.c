/*
 * Puts together the text that explains a failed Java search, from the candidates collected so far
 * or else from the places searched, and checks a download address.
 */
#include "candidate_report.h"

#include <string.h>

void candidate_report_add(text_t* lines, const char* source, const char* path, const char* reason) {
  text_append_all(lines, source, ": ", path, "\r\n    ", reason, "\r\n", NULL);
}

void candidate_report_text(const char* lines, const char* places, text_t* out) {
  /* The names of the places 0 to 5, each ended by a zero. */
  static const char names[] =
      "bundled jre\\ and runtime\\\0JAVA_HOME\0registry HKLM JRE\0registry HKLM JDK\0PATH\0"
      "registry HKCU";
  if (*lines) {
    text_append_all(out, "Java runtimes looked at:\r\n", lines, NULL);
    return;
  }
  text_append(out, "No Java runtime was found in the places searched: ");
  for (const char* place = places; *place; ++place) {
    const char* name = names;
    /* Each step passes one name and its zero: '2' skips two and lands on "registry HKLM JRE". A
       digit above 5 would run past the table. */
    for (int skip = *place - '0'; skip > 0; --skip) name += strlen(name) + 1;
    text_append_all(out, place > places ? ", " : "", name, NULL);
  }
  text_append(out, *places ? "." : "none (the search order names no place).");
}

int is_download_page(const char* url) {
  static const char scheme[] = "https://";
  for (size_t i = 0; i < sizeof scheme - 1; ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    /* A `url` shorter than the scheme ends the loop here, because its zero differs from the
       scheme's character. */
    if (c != scheme[i]) return 0;
  }
  const char* rest = url + sizeof scheme - 1;
  if (!*rest || *rest == '/') return 0;
  for (; *rest; ++rest) {
    unsigned char c = (unsigned char)*rest;
    if (c <= 32 || c == 127 || c == '"') return 0;
  }
  return 1;
}
