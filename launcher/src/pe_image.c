/*
 * Reads the machine field straight from the bytes of a PE header and turns it into a name, with -1
 * from the first function giving null in the second.
 */
#include "pe_image.h"

#include <string.h>

int pe_machine(const unsigned char* head, size_t size) {
  if (size < 0x40 || head[0] != 'M' || head[1] != 'Z') return -1;
  unsigned long offset = (unsigned long)head[0x3C] | (unsigned long)head[0x3D] << 8 |
                         (unsigned long)head[0x3E] << 16 | (unsigned long)head[0x3F] << 24;
  /* Testing the offset first keeps the subtraction from wrapping; the 6 bytes are the signature
     and the machine field. */
  if (offset > size || size - offset < 6) return -1;
  const unsigned char* pe = head + offset;
  if (pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0) return -1;
  return pe[4] | pe[5] << 8;
}

const char* pe_machine_name(int machine) {
  static const unsigned short machines[] = {
      PE_MACHINE_I386, PE_MACHINE_AMD64, PE_MACHINE_ARM64, 0xA641, 0x01C4, 0x01C0, 0x0200};
  /* Names stand in the order of `machines`, one for each entry, hence ARM twice. */
  static const char names[] = "x86\0x64\0ARM64\0ARM64EC\0ARM\0ARM\0Itanium";
  const char* name = names;
  for (size_t i = 0; i < sizeof machines / sizeof machines[0]; ++i, name += strlen(name) + 1) {
    if (machines[i] == machine) return name;
  }
  return NULL;
}
