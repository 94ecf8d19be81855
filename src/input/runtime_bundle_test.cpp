// The runtime pack as the generator writes it and the launcher's own reader takes it back, the
// checks that a folder is a runtime a launcher can carry, and the keys that name one.
#include "input/runtime_bundle.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "folder_name.h"
#include "project/failure.h"
#include "project/project_file.h"
#include "runtime_pack.h"
#include "testing/scratch_folder.h"
#include "testing/toml_text.h"

namespace {

using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;
using testing_support::TomlString;

// The first bytes of a Windows library for `machine`: what the checks read of a jvm.dll.
std::string Library(unsigned machine) {
  // The buffer starts as zeros, so only the bytes that matter are set below and the rest of the
  // headers reads as zero.
  std::string image(0x100, '\0');
  image[0] = 'M', image[1] = 'Z';
  // The offset of the PE signature is a four-byte field here; its other three bytes stay zero, so
  // it reads as 0x80, where the next line puts the signature.
  image[0x3c] = static_cast<char>(0x80);
  // The explicit length of 4 keeps the two zero bytes, at which a plain C string would end.
  image.replace(0x80, 4, std::string("PE\0\0", 4));
  // The machine number follows the signature with its low byte first: 0x8664 becomes 64 86, and
  // 0x14C becomes 4C 01.
  image[0x84] = static_cast<char>(machine & 0xFF);
  image[0x85] = static_cast<char>(machine >> 8);
  return image;
}

// A small runtime folder: a 64-bit jvm.dll, a release file and a few files in folders.
std::string MakeRuntime(const ScratchFolder& scratch, const std::string& name = "jre",
                        unsigned machine = 0x8664, const std::string& version = "11.0.2") {
  scratch.Write(name + "/bin/server/jvm.dll", Library(machine));
  scratch.Write(name + "/release", "JAVA_VERSION=\"" + version + "\"\n");
  // 300003 bytes of nearly one letter pack very small, so the packed and unpacked sizes differ
  // widely, and the different ending shows a stream that was cut short.
  scratch.Write(name + "/lib/modules", std::string(300000, 'm') + "end");
  // An empty file still needs its own table entry and a stream that unpacks to nothing.
  scratch.Write(name + "/conf/security/empty", "");
  return scratch.Path(name);
}

// The pointer leads into `s` itself, so the string must outlive every use of it and stay unchanged
// meanwhile.
const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Packs a folder with the generator's code, reads it back with the launcher's reader and compares
// every file with its source, then packs again to see what does and does not change the hash.
TEST(RuntimePack, UnpacksToTheFilesOfTheFolderWithTheirHash) {
  ScratchFolder scratch;
  std::string folder = MakeRuntime(scratch);
  std::string work = scratch.MakeFolder("work");
  RuntimePackSize size =
      PackRuntime(folder, "runtime.bundle64", true, scratch.Path("pack.bin"), work);
  const std::string pack = ReadWholeFile(scratch.Path("pack.bin"));
  // MakeRuntime writes four files; the folders that hold them are not counted.
  EXPECT_EQ(size.files, 4u);
  EXPECT_EQ(size.packed, pack.size());
  EXPECT_TRUE(scratch.List("work").empty()) << "the streams' temporary file is removed";

  runtime_pack_t read;
  const char* bad = nullptr;
  ASSERT_EQ(runtime_pack_open(&read, Bytes(pack), pack.size(), &bad), RUNTIME_PACK_OK);
  EXPECT_EQ(read.flags, static_cast<unsigned long>(RUNTIME_PACK_FALLBACK));
  EXPECT_EQ(read.total, size.unpacked);
  // The hash covers the table and the streams, but not the header that carries it.
  EXPECT_EQ(read.hash, folder_hash(FOLDER_HASH_START, pack.data() + RUNTIME_PACK_HEADER_SIZE,
                                   pack.size() - RUNTIME_PACK_HEADER_SIZE));
  runtime_pack_cursor_t cursor;
  runtime_pack_file_t file;
  runtime_pack_start(&cursor, &read);
  std::vector<std::string> names;
  while (runtime_pack_next(&cursor, &file)) {
    names.push_back(file.path);
    // The buffer has exactly the size the table states, so a stream that unpacks to more ends in
    // Z_BUF_ERROR instead of passing.
    std::string unpacked(file.size, '\0');
    uLongf length = static_cast<uLongf>(unpacked.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &length, file.stream,
                         static_cast<uLong>(file.packed_size)),
              Z_OK)
        << file.path;
    EXPECT_EQ(unpacked, ReadWholeFile(folder + "/" + file.path)) << file.path;
    EXPECT_GE(file.file_time, 119600064000000000ULL) << "a time Windows can store";
  }
  // The order is by name, not the order in which MakeRuntime wrote the files, where `release` came
  // second.
  EXPECT_EQ(names, (std::vector<std::string>{"bin/server/jvm.dll", "conf/security/empty",
                                             "lib/modules", "release"}));

  // Every byte after the header counts: the same folder gives the same hash, a changed file
  // another, so that a launcher never takes an older unpacked runtime for this one.
  PackRuntime(folder, "runtime.bundle64", false, scratch.Path("again.bin"), work);
  runtime_pack_t again;
  const std::string second = ReadWholeFile(scratch.Path("again.bin"));
  ASSERT_EQ(runtime_pack_open(&again, Bytes(second), second.size(), &bad), RUNTIME_PACK_OK);
  // The first pack had the fallback flag and this one has not; the flag lies in the header,
  // outside the hashed bytes, so the hashes still agree.
  EXPECT_EQ(again.hash, read.hash);
  EXPECT_EQ(again.flags, 0u);
  // One byte in a file that was empty changes both its size in the table and its stream.
  scratch.Write("jre/conf/security/empty", "x");
  PackRuntime(folder, "runtime.bundle64", false, scratch.Path("changed.bin"), work);
  const std::string third = ReadWholeFile(scratch.Path("changed.bin"));
  ASSERT_EQ(runtime_pack_open(&again, Bytes(third), third.size(), &bad), RUNTIME_PACK_OK);
  EXPECT_NE(again.hash, read.hash);
}

// A pack written by hand: the reader's refusals.
std::string Pack(const std::vector<std::pair<std::string, std::string>>& files,
                 long long countDelta = 0, long long totalDelta = 0) {
  // Table and streams grow side by side because the whole table precedes the first stream. An
  // entry is the name's length (2 bytes), the name with a zero byte, then three 8-byte numbers:
  // unpacked size, packed size and time. For "release" that is 2 + 8 + 24 = 34 bytes.
  std::string table, streams;
  auto put = [](std::string& out, unsigned long long v, int bytes) {
    // Low byte first, whatever the machine's own order: 300 in two bytes gives 2C 01.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
  };
  unsigned long long total = 0;
  for (const auto& [name, contents] : files) {
    // compressBound gives the largest size the stream could take; `length` then receives the real
    // one, and the string is cut to it so that no padding gets into the pack.
    std::string packed(compressBound(contents.size()), '\0');
    uLongf length = static_cast<uLongf>(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &length, Bytes(contents), contents.size());
    packed.resize(length);
    put(table, name.size(), 2);
    // The zero byte is written but not counted in the length before it.
    table += name + '\0';
    put(table, contents.size(), 8);
    put(table, packed.size(), 8);
    put(table, 119600064000000000ULL, 8);
    streams += packed;
    total += contents.size();
  }
  std::string header = RUNTIME_PACK_MAGIC;
  put(header, 1, 4);
  put(header, 0, 4);
  // The deltas make the header contradict the data: one file with a delta of 0x7FFFFFFF claims
  // 0x80000000 files.
  put(header, files.size() + countDelta, 4);
  put(header, 0, 4);
  put(header, total + totalDelta, 8);
  // This value is not computed from the data, yet the sound packs below are expected to open, so a
  // pack written by hand needs no matching number here.
  put(header, 42, 8);
  return header + table + streams;
}

TEST(RuntimePack, RefusesADamagedPackOrAPathThatCouldLandElsewhere) {
  struct Case {
    const char* what;
    std::string pack;
    int fault;
    const char* bad;  // the path named, or null
  };
  const std::string good = Pack({{"bin/java.exe", "MZ"}, {"release", "JAVA_VERSION=11"}});
  // The header takes 40 bytes with its 8-byte magic, so a cut at 20 falls inside it, and a cut at
  // 60 falls in the first table entry, which runs from 40 to 79. In the last case the names differ
  // only in case, and the later one is the one reported.
  const Case cases[] = {
      {"a sound pack", good, RUNTIME_PACK_OK, nullptr},
      {"an empty runtime", Pack({}), RUNTIME_PACK_OK, nullptr},
      {"cut inside the header", good.substr(0, 20), RUNTIME_PACK_DAMAGED, nullptr},
      {"cut inside the table", good.substr(0, 60), RUNTIME_PACK_DAMAGED, nullptr},
      {"cut inside a stream", good.substr(0, good.size() - 3), RUNTIME_PACK_DAMAGED, nullptr},
      {"bytes after the streams", good + "x", RUNTIME_PACK_DAMAGED, nullptr},
      {"another magic", "OSTRELRX" + good.substr(8), RUNTIME_PACK_DAMAGED, nullptr},
      {"a count the data cannot hold", Pack({{"a", "b"}}, 0x7FFFFFFF), RUNTIME_PACK_DAMAGED,
       nullptr},
      {"a total that is not the sum", Pack({{"a", "b"}}, 0, 1), RUNTIME_PACK_DAMAGED, nullptr},
      {"a folder above", Pack({{"../evil.dll", "x"}}), RUNTIME_PACK_BAD_PATH, "../evil.dll"},
      {"a full path", Pack({{"/bin/x", "x"}}), RUNTIME_PACK_BAD_PATH, "/bin/x"},
      {"a drive", Pack({{"C:/x", "x"}}), RUNTIME_PACK_BAD_PATH, "C:/x"},
      {"a backslash", Pack({{"bin\\..\\..\\x", "x"}}), RUNTIME_PACK_BAD_PATH, "bin\\..\\..\\x"},
      {"an empty part", Pack({{"bin//x", "x"}}), RUNTIME_PACK_BAD_PATH, "bin//x"},
      {"a trailing slash", Pack({{"bin/", "x"}}), RUNTIME_PACK_BAD_PATH, "bin/"},
      {"a device folder", Pack({{"bin/CON/x", "x"}}), RUNTIME_PACK_BAD_PATH, "bin/CON/x"},
      {"a trailing dot", Pack({{"bin./x", "x"}}), RUNTIME_PACK_BAD_PATH, "bin./x"},
      {"twice but for case", Pack({{"Bin/x", "1"}, {"bin/X", "2"}}), RUNTIME_PACK_TWICE, "bin/X"},
  };
  for (const Case& c : cases) {
    runtime_pack_t pack;
    // Reset for each case, so that a path named by an earlier one cannot show up in a case that
    // should name none.
    const char* bad = nullptr;
    EXPECT_EQ(runtime_pack_open(&pack, Bytes(c.pack), c.pack.size(), &bad), c.fault) << c.what;
    // A std::string must not be built from a null pointer, so "(none)" stands for it on both sides
    // and the comparison is by text.
    EXPECT_EQ(bad ? std::string(bad) : "(none)", c.bad ? c.bad : "(none)") << c.what;
  }
}

TEST(BundledRuntime, OnlyAWindowsRuntimeOfTheLaunchersMachineAndVersionIsTaken) {
  ScratchFolder scratch;
  MakeRuntime(scratch, "x64");
  MakeRuntime(scratch, "x86", 0x14C);
  MakeRuntime(scratch, "arm", 0xAA64);
  MakeRuntime(scratch, "old", 0x8664, "1.8.0_291");
  // This runtime has only the client library, which must be enough where bin/server is absent.
  scratch.Write("client/bin/client/jvm.dll", Library(0x14C));
  scratch.Write("client/release", "JAVA_VERSION=\"17\"\n");
  scratch.Write("nodll/release", "JAVA_VERSION=\"17\"\n");
  scratch.Write("norelease/bin/server/jvm.dll", Library(0x8664));
  scratch.Write("noversion/bin/server/jvm.dll", Library(0x8664));
  scratch.Write("noversion/release", "IMPLEMENTOR=\"Azul\"\n");
  scratch.Write("text/bin/server/jvm.dll", "not a library");
  scratch.Write("text/release", "JAVA_VERSION=\"17\"\n");
  // An ordinary file, to be refused like the "missing" folder below, which is deliberately not
  // created.
  scratch.Write("file", "");
  struct Case {
    const char* folder;
    bool x64;
    const char* minimum;
    const char* problem;  // the start of what is wrong, "" for none
  };
  // Each refused row has one obstacle. For the versions, 11.0.2 meets a minimum of 1.8 or 11 but
  // not 17, and 1.8.0_291 falls below 11.
  const Case cases[] = {
      {"x64", true, "", ""},
      {"x64", true, "11", ""},
      {"x86", false, "1.8", ""},
      {"client", false, "", ""},
      {"x64", false, "", "/bin/server/jvm.dll is a library for x64, not for x86"},
      {"x86", true, "", "/bin/server/jvm.dll is a library for x86, not for x64"},
      {"arm", true, "", "/bin/server/jvm.dll is a library for ARM64, not for x64"},
      {"text", true, "", "/bin/server/jvm.dll is no Windows library"},
      {"old", true, "11", "holds Java 1.8.0_291, below the lowest version 11"},
      {"x64", true, "17", "holds Java 11.0.2, below the lowest version 17"},
      {"nodll", true, "", "is no Windows Java runtime: it holds no bin/server/jvm.dll"},
      {"norelease", true, "", "is no Java runtime the launcher can check: it holds no readable"},
      {"noversion", true, "", "is no Java runtime the launcher can check: its release file"},
      {"file", true, "", "is not a folder"},
      {"missing", true, "", "is not a folder"},
  };
  for (const Case& c : cases) {
    std::string problem = BundledRuntimeProblem(scratch.Path(c.folder), c.x64, c.minimum);
    // An empty expectation needs its own branch: every text starts with "", so the prefix tests
    // below would accept any problem.
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "") << c.folder;
    } else if (c.problem[0] == '/') {
      // A leading slash marks a message that begins with the folder's full path, which differs
      // from run to run and so is added here. rfind with position 0 tests only the start of the
      // text.
      EXPECT_EQ(problem.rfind(scratch.Path(c.folder) + c.problem, 0), 0u)
          << c.folder << ": " << problem;
    } else {
      EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.folder << ": " << problem;
    }
  }
}

TEST(BundledRuntime, RefusesNamesTheLauncherCannotWrite) {
  struct Case {
    const char* file;
    const char* refusal;  // what the message holds
  };
  // These names need a file system that keeps them as written: "lib/Modules" has to stand beside
  // the "lib/modules" of MakeRuntime, not replace it.
  const Case cases[] = {
      {"lib/aux.dll",
       "the launcher cannot unpack a file named \"aux.dll\": it is a Windows device"},
      {"lib/x:y", "the launcher cannot unpack a file named \"x:y\": it holds a character"},
      {"lib/a.", "cannot unpack a file named \"a.\": it ends in a dot or a blank"},
      {"lib/Modules", "has the same name as "},
      {"lib/x\xff.dll", "its name is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case leaves just one bad name in it; otherwise the file of an
    // earlier case could cause the refusal.
    ScratchFolder scratch;
    std::string folder = MakeRuntime(scratch);
    scratch.Write(std::string("jre/") + c.file, "x");
    try {
      CollectRuntimeFiles(folder, "runtime.bundle64");
      // Reached only when nothing was thrown, so a name that is accepted fails the test.
      ADD_FAILURE() << c.file << " was taken";
    } catch (const InputRefused& refused) {
      EXPECT_NE(refused.message.find("runtime.bundle64: "), std::string::npos) << refused.message;
      EXPECT_NE(refused.message.find(c.refusal), std::string::npos) << refused.message;
    }
  }
}

TEST(BundledRuntime, KeysNameOneRuntimePerLauncherAndEachMustSuitItsLauncher) {
  ScratchFolder scratch;
  scratch.Write("app.jar", "PK");
  MakeRuntime(scratch, "x64");
  MakeRuntime(scratch, "x86", 0x14C);
  struct Case {
    std::string text;   // after [app] jar
    const char* error;  // the end of the refusal; "" when the file is taken
  };
  // The cases rest on the defaults: without an [output] table the 32-bit launcher is built and the
  // 64-bit one is not. Two runtimes may be named together, but not with mode "beside", where both
  // would need the one "runtime" folder.
  const Case cases[] = {
      {"[output]\nx64 = true\n[runtime]\nbundle64 = \"x64\"\n", ""},
      {"[runtime]\nbundle = \"x86\"\nmode = \"beside\"\nfallback = true\n", ""},
      {"[output]\nx64 = true\n[runtime]\nbundle = \"x86\"\nbundle64 = \"x64\"\n", ""},
      {"[runtime]\nbundle64 = \"x64\"\n",
       "runtime.bundle64: names a runtime for the 64-bit launcher, which is not built"},
      {"[output]\nx86 = false\nx64 = true\n[runtime]\nbundle = \"x86\"\n",
       "runtime.bundle: names a runtime for the 32-bit launcher, which is not built"},
      {"[runtime]\nbundle = \"x64\"\n", "is a library for x64, not for x86"},
      {"[output]\nx64 = true\n[runtime]\nbundle = \"x86\"\nbundle64 = \"x64\"\nmode = "
       "\"beside\"\n",
       "set runtime.bundle or runtime.bundle64, not both"},
      {"[jvm]\nmin_version = \"17\"\n[runtime]\nbundle = \"x86\"\n",
       "holds Java 11.0.2, below the lowest version 17 (jvm.min_version)"},
      {"[runtime]\nbundle = \"missing\"\n", "no such file or folder"},
      {"[runtime]\nmode = \"inward\"\n", "runtime.mode: must be one of"},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same project file, which lies beside the jar and the runtimes that
    // it names by relative paths.
    std::string file = scratch.Write("app.ostrel.toml", "[app]\njar = \"app.jar\"\n" + c.text);
    try {
      LoadProjectFile(file);
      // Reached only when the file loaded, so a case that expects a refusal fails here and shows
      // the missing message.
      EXPECT_STREQ(c.error, "") << c.text;
    } catch (const ProjectFileError& error) {
      std::string what = error.what();
      // The first condition matters because find("") succeeds on any message; without it, a file
      // that should load could be refused unnoticed.
      EXPECT_TRUE(*c.error != '\0' && what.find(c.error) != std::string::npos) << c.text << "\n"
                                                                               << what;
    }
  }
}

}  // namespace
