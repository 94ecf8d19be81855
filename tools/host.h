/* What the installation's small tools need from the operating system. Every text is UTF-8 on
 * both hosts; host_posix.c and host_win32.c are the only files that know which system they run
 * on. Each tool defines tool_main, which the host's entry point calls with UTF-8 arguments. */
#pragma once

#include <stdint.h>
#include <stdio.h>

/* The tool itself: arguments as UTF-8, argv[0] first. Returns the exit code. */
int tool_main(int argc, char** argv);

/* Opens a file for reading in binary mode; NULL with errno set on failure. */
FILE* host_open_read(const char* path);
/* Seeks to an absolute offset (files larger than 4 GB included); 0 on success. */
int host_seek(FILE* file, uint64_t offset);
/* The size of an open file, or -1 on failure. */
int64_t host_file_size(FILE* file);
/* Makes standard output take bytes unchanged (no line-end translation). */
void host_binary_stdout(void);

/* Where the file name of a path begins: behind its last folder separator (or drive colon). */
size_t host_name_start(const char* path);
/* Calls visit with the name of each entry of folder ("" for the current folder), "." and ".."
 * left out. Returns 0, or -1 when the folder cannot be read. */
int host_list_folder(const char* folder, void (*visit)(const char* name, void* context),
                     void* context);
