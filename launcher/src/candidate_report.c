#include "candidate_report.h"

void candidate_report_add(text_t* lines, const char* source, const char* path, const char* reason) {
  text_append(lines, source);
  text_append(lines, ": ");
  text_append(lines, path);
  text_append(lines, ": ");
  text_append(lines, reason);
  text_append(lines, "\r\n");
}

const char* candidate_place_name(char digit) {
  switch (digit) {
    case '0':
      return "bundled (jre, runtime)";
    case '1':
      return "JAVA_HOME";
    case '2':
      return "registry HKEY_LOCAL_MACHINE Java Runtime Environment and JRE";
    case '3':
      return "registry HKEY_LOCAL_MACHINE Java Development Kit and JDK";
    case '4':
      return "PATH";
    case '5':
      return "registry HKEY_CURRENT_USER";
    default:
      return "";
  }
}

void candidate_report_text(const char* lines, const char* places, text_t* out) {
  if (*lines) {
    text_append(out, "Java runtimes looked at, and why each was passed over:\r\n");
    text_append(out, lines);
    return;
  }
  text_append(out, "No Java runtime was found in the places searched");
  if (!*places) {
    text_append(out, " (the search order names none).");
    return;
  }
  text_append(out, ": ");
  for (const char* digit = places; *digit; ++digit) {
    if (digit != places) text_append(out, ", ");
    text_append(out, candidate_place_name(*digit));
  }
  text_append(out, ".");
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
