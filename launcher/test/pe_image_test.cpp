/*
 * Checks how pe_machine reads the machine number from the first bytes of an executable and how
 * pe_machine_name turns such a number into text. Image builds a minimal header in memory; the
 * refusal cases spoil a copy of it or pass a shorter length, and expect -1.
 */
#include "pe_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The 24 bytes from offset hold the signature and the 20-byte file header, so 0x80 gives 152
// bytes. Keep offset between 0x40 and 0xFFFF: only its low two bytes are stored, and a lower one
// would overlap them.
std::vector<unsigned char> Image(unsigned offset, unsigned machine) {
  std::vector<unsigned char> head(offset + 24, 0);
  head[0] = 'M', head[1] = 'Z';
  head[0x3C] = static_cast<unsigned char>(offset),
  head[0x3D] = static_cast<unsigned char>(offset >> 8);
  head[offset] = 'P', head[offset + 1] = 'E';
  head[offset + 4] = static_cast<unsigned char>(machine);
  head[offset + 5] = static_cast<unsigned char>(machine >> 8);
  return head;
}

TEST(PeMachine, ReadsTheMachineField) {
  auto x64 = Image(0x80, PE_MACHINE_AMD64);
  EXPECT_EQ(pe_machine(x64.data(), x64.size()), PE_MACHINE_AMD64);
  auto x86 = Image(0xF8, PE_MACHINE_I386);
  EXPECT_EQ(pe_machine(x86.data(), x86.size()), PE_MACHINE_I386);
}

TEST(PeMachine, RefusesWhatIsNoImage) {
  auto image = Image(0x80, PE_MACHINE_AMD64);
  EXPECT_EQ(pe_machine(image.data(), 0x40), -1) << "header beyond the bytes read";
  // These bytes end before the offset field at 0x3C.
  EXPECT_EQ(pe_machine(image.data(), 0x10), -1);
  auto no_mz = image;
  no_mz[0] = 'X';
  EXPECT_EQ(pe_machine(no_mz.data(), no_mz.size()), -1);
  auto no_pe = image;
  no_pe[0x81] = 'X';
  EXPECT_EQ(pe_machine(no_pe.data(), no_pe.size()), -1);
  auto far = image;
  far[0x3F] = 0x7F;  // an offset of about 2 GiB
  EXPECT_EQ(pe_machine(far.data(), far.size()), -1);
}

// Each machine the search may meet is named by its own name, and the rest by none.
TEST(PeMachine, NamesTheUsualMachines) {
  const struct {
    int machine;
    const char* name;
  } cases[] = {{PE_MACHINE_I386, "x86"}, {PE_MACHINE_AMD64, "x64"}, {PE_MACHINE_ARM64, "ARM64"},
               {0xA641, "ARM64EC"},      {0x01C4, "ARM"},           {0x01C0, "ARM"},
               {0x0200, "Itanium"},      {0x0000, nullptr},         {0x5A4D, nullptr}};
  for (const auto& c : cases) {
    const char* name = pe_machine_name(c.machine);
    if (c.name) {
      // A missing name ends the whole test here, so later cases do not run.
      ASSERT_NE(name, nullptr) << c.machine;
      EXPECT_STREQ(name, c.name) << c.machine;
    } else {
      EXPECT_EQ(name, nullptr) << c.machine;
    }
  }
}

}  // namespace
