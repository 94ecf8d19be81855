/* The main class name as the configuration table carries it (id 1012): every byte mixed with
 * the folder key and written as two upper-case hexadecimal digits. */
#ifndef OSTREL_LAUNCHER_FOLDER_NAME_H
#define OSTREL_LAUNCHER_FOLDER_NAME_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Decodes `hex` into `out` (zero-terminated). Returns the decoded length, or -1 when `hex` has
/// an odd length, a character that is not a hexadecimal digit, decodes to a zero byte, or does
/// not fit `out_size` (which counts the terminating zero).
int decode_folder_name(const char* hex, char* out, size_t out_size);

/// Continues the 64-bit FNV-1a hash `hash` (FOLDER_HASH_START to begin) over `size` bytes.
unsigned long long folder_hash(unsigned long long hash, const void* bytes, size_t size);
#define FOLDER_HASH_START 14695981039346656037ULL

/// Writes `hash` as 16 lower-case hexadecimal digits and a zero into `out`.
void folder_hash_text(unsigned long long hash, char out[17]);

/// True when the `size` bytes are well-formed UTF-8 (no overlong forms, no surrogates).
int is_valid_utf8(const char* bytes, size_t size);

#ifdef __cplusplus
}
#endif

#endif
