// The launcher's reader of the embedded JAR archive, as it walks a damaged or hostile resource.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "jar_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  archive_reader_t reader;
  if (!archive_open(&reader, data, size)) return 0;
  archive_entry_t entry;
  while (archive_next(&reader, &entry) == 1) {
    // Every entry lies inside the resource and names a file inside the extraction folder.
    const auto* name = reinterpret_cast<const uint8_t*>(entry.name);
    if (name < data || name >= data + size) std::abort();
    if (entry.contents < data || entry.size > size || entry.contents + entry.size > data + size)
      std::abort();
    if (std::strpbrk(entry.name, "/\\:") != nullptr || std::strcmp(entry.name, "..") == 0)
      std::abort();
  }
  return 0;
}
