/*
 * Parses compiled .res files and PE images into lists of resources, then decodes string tables and
 * version blocks out of the resource bytes. ResFileResources and PeResources yield the same
 * Resource records, so StringTableTexts takes the output of either, while VersionTexts takes the
 * data of one version resource. Those four read through Bytes, which throws on truncated input.
 * WithoutLinkStamp stands apart: it blanks the fields of an image that vary between links, and
 * reports unusable input with an empty string.
 */
#include "testing/resource_file.h"

#include <algorithm>
#include <stdexcept>

namespace testing_support {

namespace {

constexpr int kStringType = 6;

// A bounds-checked little-endian view. It holds a reference, so the string must outlive it.
struct Bytes {
  const std::string& data;
  uint32_t U16(size_t at) const {
    Need(at, 2);
    return static_cast<uint8_t>(data[at]) |
           static_cast<uint32_t>(static_cast<uint8_t>(data[at + 1])) << 8;
  }
  uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
  void Need(size_t at, size_t size) const {
    // Subtracting after the first test avoids at + size, which could wrap around and pass.
    if (at > data.size() || data.size() - at < size) throw std::runtime_error("truncated");
  }
};

// A type or name of a .res header: 0xFFFF and a number, or a string ended by a zero unit.
int ReadId(const Bytes& b, size_t& at) {
  // Moves at past the id in both forms; a string id is skipped and reported as -1.
  if (b.U16(at) == 0xFFFF) {
    int id = static_cast<int>(b.U16(at + 2));
    at += 4;
    return id;
  }
  while (b.U16(at) != 0) at += 2;
  at += 2;
  return -1;
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
size_t Align4(size_t at) {
  return (at + 3) & ~static_cast<size_t>(3);
}

}  // namespace

std::vector<Resource> ResFileResources(const std::string& res) {
  Bytes b{res};
  std::vector<Resource> resources;
  size_t at = 0;
  bool first = true;
  while (at < res.size()) {
    uint32_t dataSize = b.U32(at);
    uint32_t headerSize = b.U32(at + 4);
    size_t field = at + 8;
    Resource r;
    r.type = ReadId(b, field);
    r.name = ReadId(b, field);
    field = Align4(field);
    // Data version (4), memory flags (2), language (2), version (4), characteristics (4).
    r.language = static_cast<uint16_t>(b.U16(field + 6));
    // The fixed fields after the ids take 16 bytes. With two numeric ids the header is 8 + 4 + 4 +
    // 16 = 32 bytes, the smallest possible.
    if (headerSize < 32 || Align4(field + 16) > at + headerSize) throw std::runtime_error("header");
    b.Need(at + headerSize, dataSize);
    r.data = res.substr(at + headerSize, dataSize);
    // A resource file opens with an empty entry that marks it as 32-bit.
    if (!(first && dataSize == 0 && r.type == 0)) resources.push_back(r);
    first = false;
    // Entries start on four-byte boundaries. Padding may carry at past the end after the last
    // entry, which simply ends the loop.
    at = Align4(at + headerSize + dataSize);
  }
  return resources;
}

std::vector<Resource> PeResources(const std::string& image) {
  Bytes b{image};
  if (b.U16(0) != 0x5A4D) throw std::runtime_error("no MZ header");
  size_t pe = b.U32(0x3C);
  if (b.U32(pe) != 0x4550) throw std::runtime_error("no PE header");
  size_t coff = pe + 4;
  uint32_t sections = b.U16(coff + 2);
  uint32_t optionalSize = b.U16(coff + 16);
  size_t optional = coff + 20;
  uint32_t magic = b.U16(optional);
  // The data directories start 112 bytes into a PE32+ optional header and 96 into a PE32 one; the
  // resource directory is the third 8-byte entry.
  size_t directories = optional + (magic == 0x20B ? 112 : 96);
  uint32_t resourceRva = b.U32(directories + 2 * 8);
  std::vector<Resource> resources;
  if (resourceRva == 0) return resources;
  size_t sectionTable = optional + optionalSize;
  // Maps a loaded address to a file position through the section that covers it. With a section at
  // 0x1000 stored at 0x400, 0x1010 gives 0x410.
  auto fileOffset = [&](uint32_t rva) -> size_t {
    for (uint32_t i = 0; i < sections; ++i) {
      size_t s = sectionTable + 40 * i;
      uint32_t virtualSize = b.U32(s + 8), address = b.U32(s + 12), rawSize = b.U32(s + 16);
      uint32_t raw = b.U32(s + 20);
      uint32_t extent = virtualSize > rawSize ? virtualSize : rawSize;
      if (rva >= address && rva - address < extent) return raw + (rva - address);
    }
    throw std::runtime_error("an address outside every section");
  };
  size_t root = fileOffset(resourceRva);
  // Three levels: type, name, language; a named entry (high bit of its id) gives -1.
  auto entries = [&](size_t directory) {
    std::vector<std::pair<int, uint32_t>> list;
    uint32_t count = b.U16(directory + 12) + b.U16(directory + 14);
    for (uint32_t i = 0; i < count; ++i) {
      size_t e = directory + 16 + 8 * i;
      uint32_t id = b.U32(e);
      list.emplace_back(id & 0x80000000u ? -1 : static_cast<int>(id), b.U32(e + 4));
    }
    return list;
  };
  // The high bit marks a subdirectory; the remaining bits count from the resource root, not from
  // the parent directory.
  auto subdirectory = [&](uint32_t offset) {
    if (!(offset & 0x80000000u)) throw std::runtime_error("a leaf where a directory belongs");
    return root + (offset & 0x7FFFFFFFu);
  };
  for (auto [type, typeOffset] : entries(root)) {
    for (auto [name, nameOffset] : entries(subdirectory(typeOffset))) {
      for (auto [language, leaf] : entries(subdirectory(nameOffset))) {
        if (leaf & 0x80000000u) throw std::runtime_error("a directory where a leaf belongs");
        size_t data = root + leaf;
        // The leaf's own offset is relative to the root, but the data address stored in it is an
        // image address and needs the section lookup.
        size_t at = fileOffset(b.U32(data));
        uint32_t size = b.U32(data + 4);
        b.Need(at, size);
        resources.push_back(
            Resource{type, name, static_cast<uint16_t>(language), image.substr(at, size)});
      }
    }
  }
  return resources;
}

std::map<int, std::u16string> StringTableTexts(const std::vector<Resource>& resources,
                                               uint16_t language) {
  std::map<int, std::u16string> texts;
  for (const Resource& r : resources) {
    if (r.type != kStringType || r.language != language || r.name < 1) continue;
    Bytes b{r.data};
    size_t at = 0;
    // A block holds 16 length-prefixed strings without terminators. Empty slots still take two
    // bytes but get no map entry.
    for (int i = 0; i < 16; ++i) {
      uint32_t length = b.U16(at);
      at += 2;
      b.Need(at, 2 * length);
      std::u16string text;
      for (uint32_t k = 0; k < length; ++k) text += static_cast<char16_t>(b.U16(at + 2 * k));
      at += 2 * length;
      // Blocks are numbered from 1: block 2, slot 3 is string (2 - 1) * 16 + 3 = 19.
      if (length > 0) texts[(r.name - 1) * 16 + i] = text;
    }
  }
  return texts;
}

namespace {

// One node of a version resource: length, value length, type, key, value, children.
struct VersionNode {
  std::u16string key;
  std::u16string text;  // the value of a text node, without its terminating zero
  std::vector<VersionNode> children;
};

// Reads a node and its children recursively. end receives the unpadded end of the node, so the
// caller aligns it before reading a sibling.
VersionNode ReadVersionNode(const Bytes& b, size_t at, size_t& end) {
  uint32_t length = b.U16(at);
  uint32_t valueLength = b.U16(at + 2);
  uint32_t type = b.U16(at + 4);
  // The minimum also guarantees that each child moves the parent's loop forward.
  if (length < 6) throw std::runtime_error("a version node too short");
  b.Need(at, length);
  end = at + length;
  VersionNode node;
  size_t p = at + 6;
  while (b.U16(p) != 0) {
    node.key += static_cast<char16_t>(b.U16(p));
    p += 2;
  }
  p = Align4(p + 2);
  if (type == 1) {
    // A text value's length counts UTF-16 units, a binary value's counts bytes.
    for (uint32_t k = 0; k < valueLength; ++k) node.text += static_cast<char16_t>(b.U16(p + 2 * k));
    while (!node.text.empty() && node.text.back() == 0) node.text.pop_back();
    p += 2 * valueLength;
  } else {
    p += valueLength;
  }
  p = Align4(p);
  while (p < end) {
    size_t childEnd;
    node.children.push_back(ReadVersionNode(b, p, childEnd));
    p = Align4(childEnd);
  }
  return node;
}

}  // namespace

std::map<std::u16string, std::u16string> VersionTexts(const std::string& versionResource) {
  Bytes b{versionResource};
  size_t end;
  VersionNode root = ReadVersionNode(b, 0, end);
  std::map<std::u16string, std::u16string> texts;
  for (const VersionNode& info : root.children) {
    if (info.key != u"StringFileInfo") continue;
    for (const VersionNode& table : info.children) {
      // Tables of different languages share one map, so a repeated key keeps the text read last.
      for (const VersionNode& value : table.children) texts[value.key] = value.text;
    }
  }
  return texts;
}

// Works on its own copy, so two builds can be compared without their time stamp and checksum.
std::string WithoutLinkStamp(std::string image) {
  if (image.size() < 0x40 || image.compare(0, 2, "MZ") != 0) return std::string();
  uint32_t pe = 0;
  for (int i = 3; i >= 0; --i) pe = pe << 8 | static_cast<uint8_t>(image[0x3C + i]);
  const size_t timeStamp = size_t{pe} + 8;
  const size_t checkSum = size_t{pe} + 24 + 64;  // after the signature and the file header
  // The checksum lies behind the time stamp, so one bound covers both. It must be tested first,
  // because compare throws when pe is past the end.
  if (checkSum + 4 > image.size() || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
    return std::string();
  }
  std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(timeStamp), 4, '\0');
  std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(checkSum), 4, '\0');
  return image;
}

}  // namespace testing_support
