#include "pe_image.h"

int pe_machine(const unsigned char* head, size_t size) {
  if (size < 0x40 || head[0] != 'M' || head[1] != 'Z') return -1;
  unsigned long offset = (unsigned long)head[0x3C] | (unsigned long)head[0x3D] << 8 |
                         (unsigned long)head[0x3E] << 16 | (unsigned long)head[0x3F] << 24;
  if (offset > size || size - offset < 6) return -1;
  const unsigned char* pe = head + offset;
  if (pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0) return -1;
  return pe[4] | pe[5] << 8;
}

const char* pe_machine_name(int machine) {
  static const struct {
    int machine;
    const char* name;
  } names[] = {{PE_MACHINE_I386, "x86"}, {PE_MACHINE_AMD64, "x64"}, {PE_MACHINE_ARM64, "ARM64"},
               {0xA641, "ARM64EC"},      {0x01C4, "ARM"},           {0x01C0, "ARM"},
               {0x0200, "Itanium"}};
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    if (names[i].machine == machine) return names[i].name;
  }
  return NULL;
}
