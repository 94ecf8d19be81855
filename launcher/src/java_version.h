/* Java version numbers in both schemes (1.8.0_291 and 17.0.2), and where a runtime states its
 * own: the `release` file of its home folder or the fixed part of a library's version resource. */
#ifndef OSTREL_LAUNCHER_JAVA_VERSION_H
#define OSTREL_LAUNCHER_JAVA_VERSION_H

#include <stddef.h>

#include "text.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Compares two versions: negative, zero or positive as `a` is lower, equal or higher. The old
/// scheme's leading "1." is dropped (1.8.0_291 is 8.0.291), "_" separates like "."; the numbers
/// end at the first other character (-ea, +7, -b10), missing numbers count as 0.
int java_version_compare(const char* a, const char* b);

/// True when `version` is a version: numbers separated by "." or "_", ending with the text or
/// with "-" or "+" and whatever follows them (17, 1.8.0_291, 17-ea, 21.0.1+12-LTS).
int java_version_is_valid(const char* version);

/// Puts the configured lowest version `value` into `out` without the blanks (codes 1 to 32)
/// around it. Returns 1 when the result is empty (any version is accepted) or a version, 0 when
/// it is neither: the configuration is wrong.
int java_minimum_version(const char* value, text_t* out);

/// Reads the JAVA_VERSION property of a `release` file into `out`, the way a properties reader
/// does: a UTF-8 byte order mark is skipped, lines end at LF, CR or CR LF, blank lines and lines
/// starting with # or ! are comments, a line ending in an odd number of backslashes continues on
/// the next, blanks may surround the separator ("=", ":" or blanks alone), and the last
/// occurrence counts. The value loses its blanks and one pair of enclosing double quotes.
/// Returns 1 when the value is a version that fits `out_size`, else 0.
int java_version_from_release(const char* text, size_t size, char* out, size_t out_size);

/// Finds the fixed file information (signature 0xFEEF04BD) in a version resource and returns
/// its file version as text: 1.M.m_u for releases before 9 (8.0.2910.10 gives 1.8.0_291),
/// M.m.p otherwise. Returns 1 when found, else 0.
int java_version_from_resource(const unsigned char* data, size_t size, char* out, size_t out_size);

#ifdef __cplusplus
}
#endif

#endif
