// The manifest reader's parsing of whatever the extractor prints.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "folder_name.h"
#include "input/manifest_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ManifestValues values = ParseManifest(text);
  // Values are single lines, and a zero byte or a byte that is not UTF-8 in one is always
  // reported.
  if (values.appClass.find_first_of("\r\n") != std::string::npos) std::abort();
  if (values.classPathItems.find_first_of("\r\n") != std::string::npos) std::abort();
  bool zero = values.appClass.find('\0') != std::string::npos ||
              values.classPathItems.find('\0') != std::string::npos;
  if (zero && values.refusedIn == nullptr) std::abort();
  bool utf8 = is_valid_utf8(values.appClass.data(), values.appClass.size()) &&
              is_valid_utf8(values.classPathItems.data(), values.classPathItems.size());
  if (!utf8 && values.refusedIn == nullptr) std::abort();
  // Nothing is invented: the values together are never longer than the text (bar the ";|"
  // separators that replace the single blanks between items).
  if (values.appClass.size() > size) std::abort();
  return 0;
}
