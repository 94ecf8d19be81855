#include "candidate_report.h"

void candidate_report_add(text_t* lines, const char* source, const char* path, const char* reason) {
  text_append_all(lines, source, ": ", path, ": ", reason, "\r\n", NULL);
}

void candidate_report_text(const char* lines, const char* places, text_t* out) {
  if (*lines) {
    text_append_all(out, "Java runtimes looked at:\r\n", lines, NULL);
    return;
  }
  text_append_all(out, "No Java runtime was found in the places searched (",
                  *places ? "order " : "the search order names none", places, ").", NULL);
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
