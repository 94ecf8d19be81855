// The launcher's version readers: version texts, `release` files and version resources.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "java_version.h"

namespace {

int Sign(int n) {
  return (n > 0) - (n < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  // Two versions, split at the first line feed.
  std::string text(bytes, size);
  size_t split = text.find('\n');
  std::string a = text.substr(0, split);
  std::string b = split == std::string::npos ? std::string() : text.substr(split + 1);
  a = a.c_str();  // the readers take zero-terminated texts
  b = b.c_str();
  if (java_version_compare(a.c_str(), a.c_str()) != 0) std::abort();
  if (Sign(java_version_compare(a.c_str(), b.c_str())) !=
      -Sign(java_version_compare(b.c_str(), a.c_str())))
    std::abort();
  java_version_is_valid(a.c_str());

  char out[64];
  std::memset(out, 'x', sizeof out);
  if (java_version_from_release(bytes, size, out, sizeof out)) {
    if (std::memchr(out, '\0', sizeof out) == nullptr || !java_version_is_valid(out)) std::abort();
  }
  if (java_version_from_resource(data, size, out, sizeof out)) {
    if (std::memchr(out, '\0', sizeof out) == nullptr) std::abort();
  }
  // The smallest buffers must be refused or filled within their size, never overrun.
  char tiny[2];
  java_version_from_release(bytes, size, tiny, sizeof tiny);
  java_version_from_resource(data, size, tiny, sizeof tiny);
  return 0;
}
