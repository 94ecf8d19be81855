#include "candidate_report.h"

void candidate_report_add(text_t* lines, const char* source, const char* path, const char* reason) {
  text_append(lines, source);
  text_append(lines, ": ");
  text_append(lines, path);
  text_append(lines, ": ");
  text_append(lines, reason);
  text_append(lines, "\r\n");
}

void candidate_report_text(const char* lines, const char* places, text_t* out) {
  if (*lines) {
    text_append(out, "Java runtimes looked at:\r\n");
    text_append(out, lines);
    return;
  }
  text_append(out, "No Java runtime was found in the places searched (");
  text_append(out, *places ? "order " : "the search order names none");
  text_append(out, places);
  text_append(out, ").");
}

int is_download_page(const char* url) {
  static const char scheme[] = "https://";
  for (size_t i = 0; i < sizeof scheme - 1; ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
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
