// Binary file contents for tests: numbers as the little-endian bytes Windows formats store.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

inline std::string LittleEndian(uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}
inline std::string U16(uint16_t value) {
  return LittleEndian(value, 2);
}
inline std::string U32(uint32_t value) {
  return LittleEndian(value, 4);
}
inline std::string U64(uint64_t value) {
  return LittleEndian(value, 8);
}

}  // namespace testing_support
