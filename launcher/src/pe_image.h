/* The machine a Windows executable or library is built for, read from its PE header. */
#ifndef OSTREL_LAUNCHER_PE_IMAGE_H
#define OSTREL_LAUNCHER_PE_IMAGE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { PE_MACHINE_I386 = 0x014C, PE_MACHINE_AMD64 = 0x8664, PE_MACHINE_ARM64 = 0xAA64 };

/// How many leading bytes of a file pe_machine needs at most for the usual layouts.
enum { PE_HEAD_SIZE = 4096 };

/// The COFF machine field of the image whose first `size` bytes are `head`, or -1 when they
/// hold no PE image (no MZ, no PE signature within them).
int pe_machine(const unsigned char* head, size_t size);

/// The usual name of a machine field (x86, x64, ARM64, ...), or null for one not named here.
const char* pe_machine_name(int machine);

#ifdef __cplusplus
}
#endif

#endif
