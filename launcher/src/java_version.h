/* Java version numbers in both schemes (1.8.0_291 and 17.0.2), and where a runtime states its
 * own: the `release` file of its home folder or the fixed part of a library's version resource. */
#ifndef OSTREL_LAUNCHER_JAVA_VERSION_H
#define OSTREL_LAUNCHER_JAVA_VERSION_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Compares two versions: negative, zero or positive as `a` is lower, equal or higher. The old
/// scheme's leading "1." is dropped (1.8.0_291 is 8.0.291), "_" separates like "."; the numbers
/// end at the first other character (-ea, +7, -b10), missing numbers count as 0.
int java_version_compare(const char* a, const char* b);

/// True when `version` starts with a number, the least a version needs to be compared.
int java_version_is_valid(const char* version);

/// Reads JAVA_VERSION="..." from the text of a `release` file into `out`. Returns 1 when
/// found and valid, else 0.
int java_version_from_release(const char* text, size_t size, char* out, size_t out_size);

/// Finds the fixed file information (signature 0xFEEF04BD) in a version resource and returns
/// its file version as text: 1.M.m_u for releases before 9 (8.0.2910.10 gives 1.8.0_291),
/// M.m.p otherwise. Returns 1 when found, else 0.
int java_version_from_resource(const unsigned char* data, size_t size, char* out, size_t out_size);

#ifdef __cplusplus
}
#endif

#endif
