// Reading resources back, independently of the resource compiler's script reader: from a
// compiled resource file (.res) or from the resource section of a PE image (a launcher EXE).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

/// One resource. Types and names given as strings are -1.
struct Resource {
  int type = -1;
  int name = -1;
  uint16_t language = 0;
  std::string data;
};

/// The resources of a compiled resource file, in file order (its empty first entry left out).
/// Throws std::runtime_error when the file is malformed.
std::vector<Resource> ResFileResources(const std::string& res);
/// The resources of a PE image (32 or 64 bits), in directory order. Throws std::runtime_error
/// when the image or its resource section is malformed.
std::vector<Resource> PeResources(const std::string& image);

/// A launcher with the two fields a link sets anew each time cleared: the time stamp of the file
/// header and the image checksum, so that two links of the same input compare equal. Empty when
/// the text is no PE image.
std::string WithoutLinkStamp(std::string image);

/// Every string of the string tables of one language, by string id, as stored (trailing zero
/// units kept). Throws std::runtime_error for a malformed block.
std::map<int, std::u16string> StringTableTexts(const std::vector<Resource>& resources,
                                               uint16_t language);
/// The texts of a version resource's StringFileInfo, by name (without their terminating zero).
/// Throws std::runtime_error when the resource is malformed.
std::map<std::u16string, std::u16string> VersionTexts(const std::string& versionResource);

}  // namespace testing_support
