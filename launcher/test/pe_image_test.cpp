#include "pe_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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

}  // namespace
