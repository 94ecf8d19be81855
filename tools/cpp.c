/* The resource compiler's preprocessor: copies the one script it is given to standard output,
 * byte for byte. The scripts the generator writes use no preprocessor statements, so nothing
 * needs expanding, and a program of our own is the same on every host. Options that a C
 * preprocessor would take are accepted and ignored.
 *
 *   cpp.exe [options] script */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "host.h"

int tool_main(int argc, char** argv) {
  const char* script = NULL;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && argv[i][1] != '\0') continue;
    if (script != NULL) {
      fputs("cpp.exe: more than one input file given\n", stderr);
      return 2;
    }
    script = argv[i];
  }
  if (script == NULL) {
    fputs("usage: cpp.exe [options] script\n", stderr);
    return 2;
  }

  FILE* in = host_open_read(script);
  if (in == NULL) {
    fprintf(stderr, "cpp.exe: %s: %s\n", script, strerror(errno));
    return 1;
  }
  host_binary_stdout();
  char buffer[1 << 16];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, in)) > 0) {
    if (fwrite(buffer, 1, count, stdout) != count) break;
  }
  int failed = ferror(in) || ferror(stdout) || fflush(stdout) != 0;
  if (failed) fprintf(stderr, "cpp.exe: %s: %s\n", script, strerror(errno));
  fclose(in);
  return failed ? 1 : 0;
}
