/*
 * Checks the decoding of folder names, the UTF-8 test and the folder hash. Encode mixes a name
 * with the key and writes it as hexadecimal; the decoding tests feed such text to
 * decode_folder_name and expect the same bytes back, or -1 for text it must refuse. The tests
 * share no state.
 */
#include "folder_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher_contract.h"

namespace {

// The generator's side of the encoding, written from its definition.
std::string Encode(const std::string& name) {
  static const char key[FOLDER_KEY_SIZE] = FOLDER_KEY;
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // The index wraps at 17, so byte 16 is combined with the key's zero and byte 17 starts the key
    // again.
    unsigned char m = static_cast<unsigned char>(name[i]) ^ static_cast<unsigned char>(key[i % 17]);
    out += digits[m >> 4];
    out += digits[m & 15];
  }
  return out;
}

TEST(DecodeFolderName, RoundTripsAcrossTheKeysTerminatingZero) {
  // The three Main names have 16, 17 and 18 bytes, so they end just before, on and just after that
  // zero.
  for (const std::string& name : std::vector<std::string>{
           "a", "com.example.Main", "com.example.Main1", "com.example.Main12",
           "d\xc3\xa9.M\xc3\xa4in", "org.\xe4\xf6.Latin1", std::string(127, 'x')}) {
    char out[256];
    ASSERT_EQ(decode_folder_name(Encode(name).c_str(), out, sizeof out),
              static_cast<int>(name.size()))
        << name;
    EXPECT_EQ(std::string(out), name);
  }
}

TEST(DecodeFolderName, SeventeenthByteIsStoredUnmixed) {
  // Position 16 meets the key's zero, so its two digits are the byte itself.
  const std::string name = "abcdefghijklmnopq";
  EXPECT_EQ(Encode(name).substr(32, 2), "71");
  char out[64];
  EXPECT_EQ(decode_folder_name(Encode(name).c_str(), out, sizeof out), 17);
  EXPECT_EQ(std::string(out), name);
}

TEST(DecodeFolderName, RefusesMalformedText) {
  char out[8];
  for (const char* bad : {"ABC", "GG", "3", "zz00"}) {
    EXPECT_EQ(decode_folder_name(bad, out, sizeof out), -1) << bad;
  }
  // The length 3 is explicit because a string built from the literal alone would stop at its first
  // zero.
  EXPECT_EQ(decode_folder_name(Encode(std::string("a\0b", 3)).c_str(), out, sizeof out), -1)
      << "a zero byte would cut the name";
  // Eight characters and the terminating zero need 9 bytes, one more than out holds.
  EXPECT_EQ(decode_folder_name(Encode("12345678").c_str(), out, sizeof out), -1) << "too long";
  EXPECT_EQ(decode_folder_name("", out, sizeof out), 0);
}

TEST(IsValidUtf8, TellsUtf8FromAnsiBytes) {
  struct Case {
    const char* bytes;
    int valid;
  };
  // The refused cases are, in order, a Latin-1 byte, a lead byte alone, an overlong slash, a
  // surrogate and a three-byte sequence cut after two.
  for (const Case& c : {Case{"plain", 1}, Case{"d\xc3\xa9", 1}, Case{"\xe4\xb8\x96", 1},
                        Case{"\xf0\x9f\x98\x80", 1}, Case{"d\xe9", 0}, Case{"\xc3", 0},
                        Case{"\xc0\xaf", 0}, Case{"\xed\xa0\x80", 0}, Case{"\xe4\xb8", 0}}) {
    EXPECT_EQ(is_valid_utf8(c.bytes, std::string(c.bytes).size()), c.valid) << c.bytes;
  }
}

// The extraction folder's name comes from this hash: 64-bit FNV-1a, written as 16 digits.
TEST(FolderHash, IsFnv1aAndDependsOnEveryByte) {
  char text[17];
  folder_hash_text(folder_hash(FOLDER_HASH_START, "", 0), text);
  EXPECT_STREQ(text, "cbf29ce484222325");
  folder_hash_text(folder_hash(FOLDER_HASH_START, "a", 1), text);
  EXPECT_STREQ(text, "af63dc4c8601ec8c");
  unsigned long long whole = folder_hash(FOLDER_HASH_START, "launcher", 8);
  // Each result can be the start value of the next call, so hashing in pieces must equal hashing
  // at once.
  EXPECT_EQ(folder_hash(folder_hash(FOLDER_HASH_START, "laun", 4), "cher", 4), whole);
  EXPECT_NE(folder_hash(FOLDER_HASH_START, "launchez", 8), whole);
}

}  // namespace
