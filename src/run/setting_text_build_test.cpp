// Every text a user can give, through the staged ostrelc and the real resource compiler and
// linker: each hostile text is either refused while the settings are read (exit code 2, naming the
// key or the flag) or carried into the launcher exactly as given, read back from the EXE's own
// resource section. No text can end its string in the resource script and add lines of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "launcher_contract.h"
#include "platform/paths.h"
#include "project/failure.h"
#include "project/project.h"
#include "project/setting_text.h"
#include "script/script.h"
#include "testing/resource_file.h"
#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "testing/test_jars.h"
#include "testing/toml_text.h"

namespace {

using testing_support::ReadWholeFile;
using testing_support::Resource;
using testing_support::ScratchFolder;
using testing_support::Shell;
using testing_support::ShellQuote;
using testing_support::TomlString;

constexpr int kRcData = 10, kVersion = 16;

struct Hostile {
  const char* name;
  std::string text;
  // What the text rules say of it in a name or path, and in a text a person reads; null: taken.
  const char* plainFault;
  const char* displayFault;
  bool fileCanHold;  // a TOML file can hold it (as an escape); no invalid UTF-8 can be
  bool argvCanHold;  // a command-line argument can hold it
};

const std::vector<Hostile>& HostileTexts() {
  static const std::vector<Hostile> texts = {
      {"LineFeed", "a\nb", "must not hold the control character U+000A", nullptr, true, true},
      {"CarriageReturn", "a\rb", "must not hold the control character U+000D", nullptr, true, true},
      {"Tab", "a\tb", "must not hold the control character U+0009", nullptr, true, true},
      {"Zero", std::string("a\0b", 3), "must not hold a zero character",
       "must not hold a zero character", true, false},
      {"Escape", "a\x1b[31m", "must not hold the control character U+001B",
       "must not hold the control character U+001B", true, true},
      {"NextLine", "a\xC2\x85z", "must not hold the control character U+0085",
       "must not hold the control character U+0085", true, true},
      {"Quotes", "a\"b\"\"", nullptr, nullptr, true, true},
      {"Backslashes", "a\\b\\\\c", nullptr, nullptr, true, true},
      {"TrailingBackslash", "ab\\", nullptr, nullptr, true, true},
      {"Include", "#include \"app.jar\"", nullptr, nullptr, true, true},
      {"Letters",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE6\x97\xA5 \xF0\x9F\x98\x80 \xEF\xBB\xBF",
       nullptr, nullptr, true, true},
      {"LoneSurrogate", "a\xED\xA0\x80z", "is not valid UTF-8 (byte 0xED",
       "is not valid UTF-8 (byte 0xED", false, true},
      {"Latin1", "M\xFCller", "is not valid UTF-8 (byte 0xFC", "is not valid UTF-8 (byte 0xFC",
       false, true},
  };
  return texts;
}

// Where a key's value goes.
enum class Lands {
  Entry,     // an entry of the configuration table
  Version,   // a text of the version block
  Message,   // a launcher message
  HostFile,  // a file of the build host, copied: the value names a file made for it
  Output,    // the name of a launcher
  Refused,   // the key's own rule takes none of these texts
};

struct KeyRow {
  const char* key;  // section.name
  bool display;
  Lands lands;
  int entry;  // configuration id, or the message number
  // The TOML value for a hostile text (its strings written by Toml), and the text that lands.
  std::function<std::string(const std::string&)> value;
  std::function<std::string(const std::string&)> carried;
  // The key's own rule refuses this text too (beyond the text rules); null: it does not.
  bool (*ownRuleRefuses)(const std::string&) = nullptr;
};

std::function<std::string(const std::string&)> Prefixed(const std::string& prefix,
                                                        const std::string& suffix = "") {
  return [prefix, suffix](const std::string& t) { return prefix + t + suffix; };
}
std::function<std::string(const std::string&)> String(const std::string& prefix,
                                                      const std::string& suffix = "") {
  return [prefix, suffix](const std::string& t) { return TomlString(prefix + t + suffix); };
}
std::function<std::string(const std::string&)> Array(const std::string& prefix,
                                                     const std::string& suffix = "") {
  return [prefix, suffix](const std::string& t) {
    return "[" + TomlString(prefix + t + suffix) + "]";
  };
}

// A JVM option as the launcher's option text carries it: one that holds a blank is enclosed in
// double quotes, each double quote inside doubled, so that the launcher reads it as one word.
std::function<std::string(const std::string&)> OptionWord(const std::string& prefix) {
  return [prefix](const std::string& t) {
    std::string option = prefix + t;
    if (option.find(' ') == std::string::npos) return option;
    std::string word = "\"";
    for (char c : option) word += c == '"' ? std::string("\"\"") : std::string(1, c);
    return word + "\"";
  };
}
bool NoDownloadPage(const std::string& t) {
  return t.find_first_of(" \"") != std::string::npos;
}
bool Always(const std::string&) {
  return true;
}

// Every key whose value is a text, and how it is given one that holds a hostile text.
std::vector<KeyRow> TextKeys() {
  auto none = Prefixed("");
  return {
      {"app.jar", false, Lands::HostFile, 0, String("j", "/app.jar"), none},
      {"app.icon", false, Lands::HostFile, 0, String("i", "/app.ico"), none},
      {"app.main_class", false, Lands::Entry, CFG_MAIN_CLASS, String("a."),
       [](const std::string& t) { return EncodeFolderName("a." + t); }},
      {"app.class_path", false, Lands::Entry, CFG_CLASSPATH, Array("c"), Prefixed("c")},
      {"app.add_class_path", false, Lands::Entry, CFG_CLASSPATH, Array("d"), Prefixed("d")},
      {"app.single_instance", false, Lands::Refused, 0, String(""), none, Always},
      {"output.dir", false, Lands::HostFile, 0, String("o"), none},
      {"output.exe", false, Lands::Output, 0, String("x", ".exe"), none},
      {"output.exe64", false, Lands::Output, 0, String("y", ".exe"), none},
      {"output.stdout_mode", false, Lands::Refused, 0, String(""), none, Always},
      {"output.stderr_mode", false, Lands::Refused, 0, String(""), none, Always},
      {"output.stdout", false, Lands::Entry, CFG_STDOUT_FILE, String("s"), Prefixed("s")},
      {"output.stderr", false, Lands::Entry, CFG_STDERR_FILE, String("e"), Prefixed("e")},
      {"jvm.options", false, Lands::Entry, CFG_JVM_OPTIONS, Array("-Dx="), OptionWord("-Dx=")},
      {"jvm.min_version", false, Lands::Refused, 0, String("1"), none, Always},
      {"jvm.dll", false, Lands::Entry, CFG_JVM_DLL, String("r/", "/jvm.dll"),
       Prefixed("r/", "/jvm.dll")},
      {"jvm.search_order", false, Lands::Refused, 0, String("0"), none, Always},
      {"jvm.download_page", false, Lands::Entry, CFG_DOWNLOAD_PAGE, String("https://h/"),
       Prefixed("https://h/"), NoDownloadPage},
      {"jvm.class_data_sharing", false, Lands::Refused, 0, String(""), none, Always},
      {"embed.jars", false, Lands::HostFile, 0, Array("e", "/lib.jar"), none},
      {"embed.extract_to", false, Lands::Refused, 0, String(""), none, Always},
      {"splash.bitmap", false, Lands::HostFile, 0, String("b", "/splash.bmp"), none},
      {"splash.title", false, Lands::Entry, CFG_SPLASH_TITLE, String("T"), Prefixed("T")},
      {"windows.manifest", false, Lands::HostFile, 0, String("m", "/app.xml"), none},
      {"service.name", false, Lands::Entry, CFG_SERVICE_NAME, String("S"), Prefixed("S")},
      {"service.description", false, Lands::Entry, CFG_SERVICE_DESC, String("D"), Prefixed("D")},
      {"service.dependencies", false, Lands::Entry, CFG_SERVICE_DEPENDENCY, Array("P"),
       Prefixed("P")},
      {"service.install_arg", false, Lands::Entry, CFG_INSTALL_CMD, String("-i"), Prefixed("-i")},
      {"service.uninstall_arg", false, Lands::Entry, CFG_UNINSTALL_CMD, String("-u"),
       Prefixed("-u")},
      {"service.stop_class", false, Lands::Entry, CFG_SERVICE_STOP_CLASS, String("c."),
       Prefixed("c.")},
      {"service.stop_method", false, Lands::Entry, CFG_SERVICE_STOP_METHOD, String("m"),
       Prefixed("m")},
      {"version.language", false, Lands::Refused, 0, String("de-"), none, Always},
      {"version.file_version", false, Lands::Refused, 0, String("1."), none, Always},
      {"version.product_version", false, Lands::Refused, 0, String("1."), none, Always},
      {"version.company_name", true, Lands::Version, 0, String("v1"), Prefixed("v1")},
      {"version.file_description", true, Lands::Version, 0, String("v2"), Prefixed("v2")},
      {"version.file_version_text", true, Lands::Version, 0, String("v3"), Prefixed("v3")},
      {"version.internal_name", true, Lands::Version, 0, String("v4"), Prefixed("v4")},
      {"version.legal_copyright", true, Lands::Version, 0, String("v5"), Prefixed("v5")},
      {"version.legal_trademarks", true, Lands::Version, 0, String("v6"), Prefixed("v6")},
      {"version.product_name", true, Lands::Version, 0, String("v7"), Prefixed("v7")},
      {"version.product_version_text", true, Lands::Version, 0, String("v8"), Prefixed("v8")},
      {"version.comments", true, Lands::Version, 0, String("v9"), Prefixed("v9")},
      {"messages.default.already_running", true, Lands::Message, 1, String("n1"), Prefixed("n1")},
      {"messages.de-DE.no_java", true, Lands::Message, 4, String("n4"), Prefixed("n4")},
      {"reserved.setting_1011", false, Lands::Entry, CFG_SETTING_1011, String("R"), Prefixed("R")},
      {"reserved.setting_1035", false, Lands::Entry, CFG_SETTING_1035, String("R"), Prefixed("R")},
      {"reserved.setting_1038", false, Lands::Entry, CFG_SETTING_1038, String("R"), Prefixed("R")},
      {"reserved.setting_1040", false, Lands::Entry, CFG_SETTING_1040, String("R"), Prefixed("R")},
      {"reserved.setting_1041", false, Lands::Entry, CFG_SETTING_1041, String("R"), Prefixed("R")},
  };
}

// The version block's name of each version key.
const std::map<std::string, std::u16string> kVersionNames = {
    {"version.company_name", u"CompanyName"},
    {"version.file_description", u"FileDescription"},
    {"version.file_version_text", u"FileVersion"},
    {"version.internal_name", u"InternalName"},
    {"version.legal_copyright", u"LegalCopyright"},
    {"version.legal_trademarks", u"LegalTrademarks"},
    {"version.product_name", u"ProductName"},
    {"version.product_version_text", u"ProductVersion"},
    {"version.comments", u"Comments"},
};

// The flags that take a text, the key each sets, and how each is given a hostile text.
struct FlagRow {
  const char* flag;
  const char* key;  // the row of TextKeys whose landing it shares
  std::function<std::string(const std::string&)> argument;
};

std::vector<FlagRow> TextFlags() {
  return {
      {"--icon", "app.icon", Prefixed("i", "/app.ico")},
      {"--output-dir", "output.dir", Prefixed("o")},
      {"--service", "service.name", Prefixed("S")},
      {"--service-stop", "service.stop_class", Prefixed("c.", ".stop")},
      {"--jvm-option", "jvm.options", Prefixed("-Dx=")},
      {"--min-java", "jvm.min_version", Prefixed("1")},
      {"--jvm-dll", "jvm.dll", Prefixed("r/", "/jvm.dll")},
      {"--single-instance", "app.single_instance", Prefixed("")},
      {"--download-page", "jvm.download_page", Prefixed("https://h/")},
      {"--class-data-sharing", "jvm.class_data_sharing", Prefixed("")},
      {"--embed", "embed.jars", Prefixed("e", "/lib.jar")},
      {"--splash", "splash.bitmap", Prefixed("b", "/splash.bmp")},
      {"--manifest", "windows.manifest", Prefixed("m", "/app.xml")},
      {"--version-info company_name", "version.company_name", Prefixed("v1")},
      {"--version-info comments", "version.comments", Prefixed("v9")},
  };
}

const KeyRow& RowOf(const std::vector<KeyRow>& rows, const std::string& key) {
  for (const KeyRow& row : rows) {
    if (key == row.key) return row;
  }
  throw std::logic_error("no row for " + key);
}

// A bitmap of one pixel: file header, info header, one padded row.
std::string OnePixelBitmap() {
  const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0,
                               0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0, 0, 0, 0, 0,
                               0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 1,  2, 3, 0};
  return std::string(reinterpret_cast<const char*>(bmp), sizeof bmp);
}

using testing_support::CommandResult;

class SettingTextBuildTest : public ::testing::Test {
 protected:
  SettingTextBuildTest() {
    jar_ = ReadWholeFile(
        testing_support::MakeJdkJar(scratch_, "jar/app.jar", "Main-Class: app.Main\n"));
  }

  // A fresh folder with app.jar; its path.
  std::string NewFolder() {
    std::string folder = scratch_.MakeFolder("run" + std::to_string(++runs_));
    testing_support::WriteWholeFile(folder + "/app.jar", jar_);
    return folder;
  }

  CommandResult Ostrelc(const std::string& folder, const std::string& arguments) {
    std::string command = "cd " + ShellQuote(folder) + " && '" OSTREL_STAGE_DIR "ostrelc' build " +
                          arguments + " >stdout.txt 2>stderr.txt";
    CommandResult result;
    result.exitCode = Shell(command);
    result.err = ReadWholeFile(folder + "/stderr.txt");
    return result;
  }

  // The files a host-file key names, made in the folder for the text: the text is a folder of
  // their paths, so that the files keep names the launcher carries (an embedded JAR's, say).
  void MakeHostFiles(const std::string& folder, const std::string& t) {
    using testing_support::WriteWholeFile;
    WriteWholeFile(folder + "/j" + t + "/app.jar", jar_);
    WriteWholeFile(folder + "/e" + t + "/lib.jar", jar_);
    WriteWholeFile(folder + "/i" + t + "/app.ico", ReadWholeFile(OSTREL_STAGE_DIR "res/icon.ico"));
    WriteWholeFile(folder + "/b" + t + "/splash.bmp", OnePixelBitmap());
    WriteWholeFile(
        folder + "/m" + t + "/app.xml",
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>\n");
    std::filesystem::create_directories(folder + "/o" + t);
  }

  // Reads the launcher back and compares every text that landed in it with what was given.
  void ExpectCarried(const std::string& exe, const std::map<int, std::string>& entries,
                     const std::map<std::u16string, std::u16string>& version,
                     const std::map<int, std::string>& messages) {
    std::vector<Resource> resources = testing_support::PeResources(ReadWholeFile(exe));
    std::map<int, std::u16string> config = testing_support::StringTableTexts(resources, 0);
    for (const auto& [id, text] : entries) {
      EXPECT_EQ(config[id], Utf16Of(text)) << "entry " << id;
    }
    // Nothing but the table's own entries, and one archive (the embedded JAR) at most.
    for (const auto& [id, text] : config) {
      EXPECT_TRUE(id >= CFG_FIRST && id <= CFG_LAST) << "a string " << id << " of its own";
    }
    std::map<int, std::u16string> german = testing_support::StringTableTexts(resources, 0x0407);
    for (const auto& [number, text] : messages) {
      EXPECT_EQ(german[number], Utf16Of(text) + u'\0') << "message " << number;
    }
    int archives = 0;
    for (const Resource& r : resources) {
      archives += r.type == kRcData;
      if (r.type == kVersion) {
        EXPECT_EQ(testing_support::VersionTexts(r.data), version);
      }
    }
    EXPECT_LE(archives, 1);
  }

  ScratchFolder scratch_;
  std::string jar_;
  int runs_ = 0;
};

// One hostile text per test, so that the texts build side by side.
class HostileTextBuildTest : public SettingTextBuildTest,
                             public ::testing::WithParamInterface<size_t> {
 protected:
  const Hostile& h = HostileTexts()[GetParam()];
};
using HostileKeyTextTest = HostileTextBuildTest;
using HostileFlagTextTest = HostileTextBuildTest;

// The texts the test's kind of input can hold, by index.
std::vector<size_t> HostileTextsWhere(bool (*holds)(const Hostile&)) {
  std::vector<size_t> indices;
  for (size_t i = 0; i < HostileTexts().size(); ++i) {
    if (holds(HostileTexts()[i])) indices.push_back(i);
  }
  return indices;
}

std::string HostileTextName(const ::testing::TestParamInfo<size_t>& info) {
  return HostileTexts()[info.param].name;
}

// Each key of a project file with the hostile text: refused with "file:line: key: reason", or
// built, and the text read back from the launcher exactly.
TEST_P(HostileKeyTextTest, EveryTextKeyRefusesOrCarriesIt) {
  const std::vector<KeyRow> rows = TextKeys();
  // Built at once: every key that takes the text.
  std::string accepted = NewFolder();
  MakeHostFiles(accepted, h.text);
  std::map<std::string, std::string> sections;  // section (or message table) -> lines
  std::map<int, std::string> entries, messages;
  std::map<std::u16string, std::u16string> version;
  std::string exe = "app", exe64 = "app-x64", dir = accepted;
  for (const KeyRow& row : rows) {
    SCOPED_TRACE(row.key);
    std::string key = row.key;
    std::string section = key.substr(0, key.rfind('.'));
    std::string name = key.substr(key.rfind('.') + 1);
    const char* fault = row.display ? h.displayFault : h.plainFault;
    bool refused = fault != nullptr || !h.fileCanHold || row.lands == Lands::Refused ||
                   (row.ownRuleRefuses != nullptr && row.ownRuleRefuses(h.text));
    if (!refused) {
      sections[section] += name + " = " + row.value(h.text) + "\n";
      if (row.lands == Lands::Entry) {
        entries[row.entry] =
            row.entry == CFG_CLASSPATH ? "c" + h.text + ";d" + h.text : row.carried(h.text);
      } else if (row.lands == Lands::Version) {
        version[kVersionNames.at(key)] = Utf16Of(row.carried(h.text));
      } else if (row.lands == Lands::Message) {
        messages[row.entry] = row.carried(h.text);
      } else if (key == "output.exe") {
        exe = "x" + h.text;
      } else if (key == "output.exe64") {
        exe64 = "y" + h.text;
      } else if (key == "output.dir") {
        dir = accepted + "/o" + h.text;
      }
      continue;
    }
    // Refused alone, naming the key and its line.
    std::string folder = NewFolder();
    std::string file = "[app]\njar = \"app.jar\"\n";
    if (section != "app") file += "[" + section + "]\n";
    if (key == "app.jar") file = "[app]\n";
    int line = 1 + static_cast<int>(std::count(file.begin(), file.end(), '\n'));
    std::string value = h.fileCanHold ? row.value(h.text) : "\"" + h.text + "\"";
    file += name + " = " + value + "\n";
    testing_support::WriteWholeFile(folder + "/p.toml", file);
    CommandResult r = Ostrelc(folder, "p.toml");
    EXPECT_EQ(r.exitCode, 2) << r.err;
    std::string where = "p.toml:" + std::to_string(line) + ": ";
    if (!h.fileCanHold) {
      // TOML holds only UTF-8: the file itself is refused at the line.
      EXPECT_EQ(r.err.rfind(where, 0), 0u) << r.err;
    } else if (fault != nullptr) {
      EXPECT_EQ(r.err.rfind(where + key + ": " + fault, 0), 0u) << r.err;
    } else {
      EXPECT_EQ(r.err.rfind(where + key + ": ", 0), 0u) << r.err;
    }
    EXPECT_EQ(scratch_.List(folder.substr(scratch_.path().size() + 1)),
              (std::vector<std::string>{"app.jar", "p.toml", "stderr.txt", "stdout.txt"}));
  }
  if (!h.fileCanHold) return;
  std::string app = sections["app"];
  if (app.rfind("jar = ", 0) != 0 && app.find("\njar = ") == std::string::npos) {
    app = "jar = \"app.jar\"\n" + app;
  }
  std::string file = "[app]\n" + app + "[output]\nx86 = true\nx64 = true\n" + sections["output"];
  for (const auto& [section, lines] : sections) {
    if (section != "app" && section != "output") file += "[" + section + "]\n" + lines;
  }
  testing_support::WriteWholeFile(accepted + "/p.toml", file);
  CommandResult r = Ostrelc(accepted, "p.toml");
  ASSERT_EQ(r.exitCode, 0) << file << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/" + exe + ".exe"));
  ExpectCarried(dir + "/" + exe64 + ".exe", entries, version, messages);
}

// The same through every flag that takes a text: refused naming the flag, or carried exactly.
TEST_P(HostileFlagTextTest, EveryTextFlagRefusesOrCarriesIt) {
  const std::vector<KeyRow> rows = TextKeys();
  std::string accepted = NewFolder();
  MakeHostFiles(accepted, h.text);
  std::string arguments = "app.jar --x64";
  std::map<int, std::string> entries;
  std::map<std::u16string, std::u16string> version;
  std::string dir = accepted;
  for (const FlagRow& flag : TextFlags()) {
    SCOPED_TRACE(flag.flag);
    const KeyRow& row = RowOf(rows, flag.key);
    std::string name = flag.flag;
    std::string argument = flag.argument(h.text);
    std::string given;
    if (name.rfind("--version-info ", 0) == 0) {
      given = "--version-info " + ShellQuote(name.substr(15) + "=" + argument);
    } else {
      given = ShellQuote(name + "=" + argument);
    }
    const char* fault = row.display ? h.displayFault : h.plainFault;
    bool refused = fault != nullptr || row.lands == Lands::Refused ||
                   (row.ownRuleRefuses != nullptr && row.ownRuleRefuses(h.text));
    if (!refused) {
      arguments += " " + given;
      if (row.lands == Lands::Entry) entries[row.entry] = row.carried(h.text);
      if (row.lands == Lands::Version) version[kVersionNames.at(row.key)] = Utf16Of(argument);
      if (name == "--service-stop") entries[CFG_SERVICE_STOP_METHOD] = "stop";
      if (name == "--output-dir") dir = accepted + "/o" + h.text;
      continue;
    }
    std::string folder = NewFolder();
    MakeHostFiles(folder, h.text);
    CommandResult r = Ostrelc(folder, "app.jar " + given);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    std::string where = "command line: " + name + ": ";
    EXPECT_EQ(r.err.rfind(where + (fault != nullptr ? fault : ""), 0), 0u) << r.err;
    EXPECT_FALSE(std::filesystem::exists(folder + "/app.exe"));
  }
  CommandResult r = Ostrelc(accepted, arguments);
  ASSERT_EQ(r.exitCode, 0) << arguments << "\n" << r.err;
  ExpectCarried(dir + "/app-x64.exe", entries, version, {});
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostileKeyTextTest,
    ::testing::ValuesIn(HostileTextsWhere([](const Hostile&) { return true; })), HostileTextName);
INSTANTIATE_TEST_SUITE_P(Texts, HostileFlagTextTest,
                         ::testing::ValuesIn(HostileTextsWhere([](const Hostile& h) {
                           return h.argvCanHold;
                         })),
                         HostileTextName);

// The JAR named on the command line: its file name becomes the first class-path item.
TEST_F(SettingTextBuildTest, AJarWhoseNameTheLauncherCannotCarryIsRefused) {
  for (const Hostile& h : HostileTexts()) {
    if (h.plainFault == nullptr || !h.argvCanHold) continue;
    SCOPED_TRACE(h.name);
    std::string folder = NewFolder();
    testing_support::WriteWholeFile(folder + "/j" + h.text + ".jar", jar_);
    CommandResult r = Ostrelc(folder, ShellQuote("j" + h.text + ".jar"));
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err.rfind(std::string("command line: the JAR's file name ") + h.plainFault, 0), 0u)
        << r.err;
  }
}

// The payload that once added a resource of its own: refused in the project file and as a flag.
// Written into a script anyway (past the loader), it stays one string: no resource is added and
// the entry holds the payload exactly.
TEST_F(SettingTextBuildTest, TheScriptInjectionAddsNoResource) {
  const std::string payload = "x\nEND\n77 RCDATA launcher.rc\nSTRINGTABLE\nBEGIN\n3000 ";
  std::string folder = NewFolder();
  testing_support::WriteWholeFile(folder + "/p.toml",
                                  "[app]\njar = \"app.jar\"\n[service]\n"
                                  "description = " +
                                      TomlString(payload) + "\n");
  CommandResult file = Ostrelc(folder, "p.toml");
  EXPECT_EQ(file.exitCode, 2);
  EXPECT_EQ(file.err,
            "p.toml:4: service.description: must not hold the control character U+000A\n");
  CommandResult flag = Ostrelc(folder, "app.jar " + ShellQuote("--service=" + payload));
  EXPECT_EQ(flag.exitCode, 2);
  EXPECT_EQ(flag.err, "command line: --service: must not hold the control character U+000A\n");
  EXPECT_FALSE(std::filesystem::exists(folder + "/app.exe"));

  platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR);
  Project project;
  project.Reset();
  project.AppClass = "app.Main";
  project.Classpath = "app.jar";
  project.ServiceName = "svc";
  project.ServiceDesc = payload;
  project.Setting1041 = "\r\\\"\n#include \"app.jar\"\n\\";
  project.TargetExe = "";
  project.TargetExe64 = folder + "/direct.exe";
  project.Generate(nullptr);
  std::vector<Resource> resources =
      testing_support::PeResources(ReadWholeFile(folder + "/direct.exe"));
  std::set<std::pair<int, int>> kinds;
  for (const Resource& r : resources) kinds.insert({r.type, r.name});
  // Icon, icon group, style manifest, message table (a service), dialog, the configuration table's
  // blocks and the messages' blocks: nothing of type 10 (RCDATA), nothing named 77.
  for (const auto& [type, name] : kinds) {
    EXPECT_NE(type, kRcData);
    EXPECT_NE(name, 77);
  }
  std::map<int, std::u16string> config = testing_support::StringTableTexts(resources, 0);
  EXPECT_EQ(config[CFG_SERVICE_DESC], Utf16Of(payload));
  EXPECT_EQ(config[CFG_SETTING_1041], Utf16Of(project.Setting1041));
  EXPECT_EQ(config.count(3000), 0u);
}

}  // namespace
