// Not built yet: replaced by the real implementation.
#include "platform/files.h"
namespace platform {
PathKind Classify(const std::string&) {
  return PathKind::Missing;
}
uint32_t EnumerateFolder(const std::string&, const std::function<void(const std::string&, bool)>&) {
  return 0;
}
std::unique_ptr<InputFile> InputFile::Open(const std::string&) {
  return nullptr;
}
InputFile::~InputFile() = default;
bool InputFile::LastWriteTime(uint64_t&) const {
  return false;
}
bool InputFile::Size(uint64_t&) const {
  return false;
}
long InputFile::Read(char*, unsigned long) {
  return -1;
}
std::string TempFolder() {
  return "/tmp/";
}
void NewGuid(uint8_t (&bytes)[16]) {
  for (auto& b : bytes) b = 0;
}
bool DeleteFile(const std::string&) {
  return false;
}
}  // namespace platform
