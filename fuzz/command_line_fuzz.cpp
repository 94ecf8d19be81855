// The launcher's splitting of its own UTF-16 command line into arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<utf16_t> line(size / 2 + 1, 0);
  std::memcpy(line.data(), data, size / 2 * 2);
  size_t length = 0;
  while (line[length] != 0) ++length;

  int count = -1;
  utf16_t** arguments = split_command_line(line.data(), &count);
  if (arguments == nullptr) return 0;
  if (count < 0) std::abort();
  // No argument is longer than the line it came from.
  for (int i = 0; i < count; ++i) {
    size_t n = 0;
    while (arguments[i][n] != 0) ++n;
    if (n > length) std::abort();
  }
  std::free(arguments);
  return 0;
}
