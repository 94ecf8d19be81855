// Numbers as the little-endian bytes Windows formats and the launcher's own archives store.
#pragma once

#include <cstdint>
#include <string>

/// Appends the low `bytes` bytes of `value` to `out`, lowest first.
inline void AppendLittleEndian(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}
