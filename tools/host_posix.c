/* The tools' system layer on POSIX: UTF-8 is the system's own text. */
#define _FILE_OFFSET_BITS 64
/* Both macros must precede the first system header: they make fseeko and fileno visible and off_t
   64 bits wide. */
#define _POSIX_C_SOURCE 200809L

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include "host.h"

int main(int argc, char** argv) {
  return tool_main(argc, argv);
}

FILE* host_open_read(const char* path) {
  return fopen(path, "rb");
}

int host_seek(FILE* file, uint64_t offset) {
  /* A larger offset would turn negative in the signed off_t. */
  if (offset > (uint64_t)INT64_MAX) return -1;
  return fseeko(file, (off_t)offset, SEEK_SET);
}

int64_t host_file_size(FILE* file) {
  struct stat st;
  if (fstat(fileno(file), &st) != 0) return -1;
  return (int64_t)st.st_size;
}

void host_binary_stdout(void) {}

size_t host_name_start(const char* path) {
  const char* slash = strrchr(path, '/');
  /* "lib/a.jar" has its slash at 3 and gives 4. */
  return slash == NULL ? 0 : (size_t)(slash - path) + 1;
}

int host_list_folder(const char* folder, void (*visit)(const char* name, void* context),
                     void* context) {
  /* A bare file name leaves an empty folder part, which opendir would reject. */
  DIR* dir = opendir(folder[0] == '\0' ? "." : folder);
  if (dir == NULL) return -1;
  struct dirent* entry;
  while ((entry = readdir(dir)) != NULL) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    /* The next readdir may overwrite this name, so visit must copy what it keeps. */
    visit(entry->d_name, context);
  }
  closedir(dir);
  return 0;
}
