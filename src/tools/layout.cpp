#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"
#include "project/project.h"

std::string Project::ResourcePath(const std::string& file) {
  std::string name = file;
  if (!name.empty() && name.back() == platform::kPathSeparator) name.pop_back();
  return platform::InstallFolder() + "res" + platform::kPathSeparator + name;
}

std::string Project::MakeTempName() {
  uint8_t guid[16];
  platform::NewGuid(guid);
  // The fields of a GUID as Windows lays it out: one 32-bit and two 16-bit numbers in the host's
  // byte order, then eight single bytes.
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  std::memcpy(&data1, guid, 4);
  std::memcpy(&data2, guid + 4, 2);
  std::memcpy(&data3, guid + 6, 2);
  char digits[33];
  std::snprintf(digits, sizeof digits, "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned>(data1), static_cast<unsigned>(data2),
                static_cast<unsigned>(data3), guid[8], guid[9], guid[10], guid[11], guid[12],
                guid[13], guid[14], guid[15]);
  return platform::TempFolder() + digits;
}
